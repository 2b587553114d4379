// The door example: a scripted press swings a hinge open, two visitors walk through the doorway and
// its trigger counts them onto a label; run twice to the same dump and trace, checked against its
// golden dump and by its own expectations.

#include <string>

#include "cli_support.h"

namespace {

class DoorExample : public korvex::test::CliTest {};

TEST_F(DoorExample, RunsToItsGoldenDumpEveryTime) {
    const ExampleRun example = run_example_to_golden("door", 420, "--check");
    const std::string& trace = example.trace;

    // The trigger's count, once per visitor, with the visitor as the event's other object.
    EXPECT_NE(trace.find("\"event\":\"TRIGGER ENTER\",\"outcome\":\"taken\",\"sender\":\"\",\"other\":\"Ann\""),
              std::string::npos);
    EXPECT_NE(trace.find("\"event\":\"TRIGGER ENTER\",\"outcome\":\"taken\",\"sender\":\"\",\"other\":\"Bob\""),
              std::string::npos);
    EXPECT_NE(example.dump.find("\"text\": \"Visitors: 2\""), std::string::npos);
}

}  // namespace
