// The wand example: two shots fired through Fire1's mouse button, two presses during the first
// that do nothing, bolt particles entering a trigger each shot, run twice to the same dump and trace
// and checked against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

class WandExample : public korvex::test::CliTest {};

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST_F(WandExample, RunsToItsGoldenDumpEveryTime) {
    const ExampleRun example = run_example_to_golden("wand", 420, "--check");
    const std::string& trace = example.trace;

    // Each hit logs one line per frame while the flag is set: 13 at 60 frames per second.
    EXPECT_EQ(count(example.result.err, "Collision!\n"), 26u) << example.result.err;
    // The effect was shown twice (two shots) and hidden three times (before the first frame too).
    EXPECT_EQ(count(trace, R"("path":"Rig/Wand/FX","active":true)"), 2u);
    EXPECT_EQ(count(trace, R"("path":"Rig/Wand/FX","active":false)"), 3u);
    EXPECT_NE(trace.find(R"({"frame":60,"time":1.0,"type":"input","key_down":"left ctrl"})"), std::string::npos);
    // One entry with two keys: one record each, in the input script's order of keys.
    EXPECT_NE(trace.find(R"({"frame":100,"time":1.666667,"type":"input","key_down":"left ctrl"})"
                         "\n"
                         R"({"frame":100,"time":1.666667,"type":"input","mouse_down":0})"),
              std::string::npos);
}

}  // namespace
