// TestComponent's start hook: a log, a warning and an error line, then a null-reference failure
// that the engine logs as unhandled while the run goes on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges_support.h"

namespace korvex::test {
namespace {

class TestComponentTest : public DeviceWorld {};

TEST_F(TestComponentTest, WritesThreeLinesThenFailsWithANullReferenceAndTheRunGoesOn) {
    load(scene_of(R"({"name": "Probe", "components": [{"class": "TestComponent"}]},
      {"name": "Counter", "machines": [{"name": "M", "variables": [{"name": "n", "type": "int", "value": 0}],
        "states": [{"name": "Count", "actions": [
          {"class": "AddToInt", "params": {"intVariable": {"var": "n"}, "amount": 1, "everyFrame": true}}]}]}]})"));
    world_->run(5);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "info: Captured Log",
                               "warning: Captured Warning",
                               "error: Captured Error",
                               "exception: unhandled exception in start hook of TestComponent on \"Probe\": null "
                               "reference: TestComponent.testObject is none",
                           }));
    EXPECT_EQ(world_->frame(), 5u);
    EXPECT_EQ(int_variable("Counter", "n"), 6);  // once on entry, then every frame
}

}  // namespace
}  // namespace korvex::test
