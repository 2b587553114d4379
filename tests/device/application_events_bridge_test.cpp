// The application's notifications reach every running machine as broadcast events, once per
// notification and whichever way the change went.

#include <gtest/gtest.h>

#include <string>

#include "bridges_support.h"

namespace korvex::test {
namespace {

/// A machine that counts each of the three events in its own variable.
std::string counting_machine(const std::string& object) {
    return R"({"name": ")" + object + R"(", "machines": [{"name": "M",
      "variables": [{"name": "pause", "type": "int", "value": 0}, {"name": "focus", "type": "int", "value": 0},
                    {"name": "quit", "type": "int", "value": 0}],
      "events": ["APPLICATION PAUSE", "APPLICATION FOCUS", "APPLICATION QUIT"],
      "states": [
        {"name": "Idle"},
        {"name": "Paused", "actions": [{"class": "AddToInt", "params": {"intVariable": {"var": "pause"}, "amount": 1}}]},
        {"name": "Focused", "actions": [{"class": "AddToInt", "params": {"intVariable": {"var": "focus"}, "amount": 1}}]},
        {"name": "Quit", "actions": [{"class": "AddToInt", "params": {"intVariable": {"var": "quit"}, "amount": 1}}]}],
      "global_transitions": [{"event": "APPLICATION PAUSE", "to": "Paused"}, {"event": "APPLICATION FOCUS", "to": "Focused"},
                             {"event": "APPLICATION QUIT", "to": "Quit"}]}]})";
}

class ApplicationEventsBridgeTest : public DeviceWorld {};

TEST_F(ApplicationEventsBridgeTest, EachNotificationIsBroadcastToEveryMachineWithoutItsFlag) {
    load(scene_of(R"({"name": "Bridge", "components": [{"class": "ApplicationEventsBridge"}]},)" + counting_machine("A") +
                  "," + counting_machine("B")));
    world_->step();  // the bridge and the machines start

    world_->notify_pause(true);
    world_->notify_pause(false);
    world_->notify_focus(false);
    world_->notify_focus(true);
    for (const char* object : {"A", "B"}) {
        EXPECT_EQ(int_variable(object, "pause"), 2) << object;
        EXPECT_EQ(int_variable(object, "focus"), 2) << object;
        EXPECT_EQ(int_variable(object, "quit"), 0) << object;
    }
    world_->notify_quit();
    for (const char* object : {"A", "B"}) {
        EXPECT_EQ(int_variable(object, "quit"), 1) << object;
        EXPECT_EQ(int_variable(object, "pause"), 2) << object;
    }
    EXPECT_TRUE(world_->quit_requested());
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(ApplicationEventsBridgeTest, TheInputScriptsEntriesGoTheSameWay) {
    load(scene_of(R"({"name": "Bridge", "components": [{"class": "ApplicationEventsBridge"}]},)" + counting_machine("A"),
                  R"(, "input": [{"frame": 2, "pause": true}, {"frame": 3, "pause": false}, {"frame": 4, "focus": false},
                                {"frame": 5, "focus": true}, {"frame": 6, "quit": true}])"));
    world_->run(20);
    EXPECT_EQ(world_->frame(), 7u);  // the quit stops the run after its frame
    EXPECT_EQ(int_variable("A", "pause"), 2);
    EXPECT_EQ(int_variable("A", "focus"), 2);
    EXPECT_EQ(int_variable("A", "quit"), 1);
}

TEST_F(ApplicationEventsBridgeTest, ItsEventsCountAsSentForTheLoadersWarnings) {
    const std::string machine = counting_machine("A");
    EXPECT_TRUE(
        load_warnings(scene_of(R"({"name": "Bridge", "components": [{"class": "ApplicationEventsBridge"}]},)" + machine))
            .empty());
    // Without the bridge nothing sends them, and each global transition is reported.
    const std::vector<std::string> warnings = load_warnings(scene_of(machine));
    ASSERT_EQ(warnings.size(), 6u);  // three states that cannot be entered, three transitions that cannot fire
    EXPECT_NE(warnings.back().find("transition on \"APPLICATION QUIT\" can never fire"), std::string::npos)
        << warnings.back();
}

}  // namespace
}  // namespace korvex::test
