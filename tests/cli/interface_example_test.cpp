// The interface example: a caption whose box follows its changing text, a banner that fades in and
// out and switches itself off, and render buffers scaled before the first frame, run twice to the
// same dump and trace and checked against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

class InterfaceExample : public korvex::test::CliTest {};

TEST_F(InterfaceExample, RunsToItsGoldenDumpEveryTime) {
    const ExampleRun example = run_example_to_golden("interface", 90, "--check");
    const std::string& dump = example.dump;

    // The buffers were scaled, the box holds the last text, and the scaler's unlimited height shows
    // in the scene files' notation.
    EXPECT_NE(dump.find("\"width_factor\": 0.75"), std::string::npos);
    EXPECT_NE(dump.find("\"lastText\": \"Go!\""), std::string::npos);
    EXPECT_NE(dump.find("\"maxSize\": [320.0, \"Infinity\"]"), std::string::npos);
}

}  // namespace
