// The hierarchy example: a rig switched on and back off, clones placed under a turned shelf and
// collected by name, and a pulsing emission colour, run twice to the same dump and trace and checked
// against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

class HierarchyExample : public korvex::test::CliTest {};

TEST_F(HierarchyExample, RunsToItsGoldenDumpEveryTime) {
    const ExampleRun example = run_example_to_golden("hierarchy", 150);
    const std::string& dump = example.dump;

    // Nothing in the example is misconfigured: no warnings or errors.
    EXPECT_EQ(example.result.err.find("Missing"), std::string::npos) << example.result.err;
    // The clones are named, placed relative to the shelf, and the unnamed one keeps the clone name.
    EXPECT_NE(dump.find("\"path\": \"Shelf/Lamp[1]\""), std::string::npos);
    EXPECT_NE(dump.find("\"path\": \"LampTemplate (Clone)\""), std::string::npos);
    EXPECT_NE(dump.find("\"name\": \"Ember (Instance)\""), std::string::npos);
}

}  // namespace
