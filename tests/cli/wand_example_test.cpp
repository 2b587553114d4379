// The wand example: two shots fired through Fire1's mouse button, two presses during the first
// that do nothing, bolt particles entering a trigger each shot, run twice to the same dump and trace
// and checked against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;

class WandExample : public korvex::test::CliTest {};

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST_F(WandExample, RunsToItsGoldenDumpEveryTime) {
    const std::string source = KORVEX_SOURCE_DIR;
    const std::string args =
        "run '" + source + "/examples/wand.json' --frames 420 --dump dump.json --trace trace.jsonl --check";
    const korvex::test::CliResult first = run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string dump = read_file(dir_ / "dump.json"), trace = read_file(dir_ / "trace.jsonl");
    const korvex::test::CliResult second = run(args);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(dump, read_file(dir_ / "dump.json"));
    EXPECT_EQ(trace, read_file(dir_ / "trace.jsonl"));
    EXPECT_EQ(dump, read_file(source + "/tests/cli/golden/wand_dump.json"))
        << "the example's dump changed; if that is intended, regenerate with:\n  korvex run examples/wand.json "
           "--frames 420 --dump tests/cli/golden/wand_dump.json";

    // Each hit logs one line per frame while the flag is set: 13 at 60 frames per second.
    EXPECT_EQ(count(first.err, "Collision!\n"), 26u) << first.err;
    // The effect was shown twice (two shots) and hidden three times (before the first frame too).
    EXPECT_EQ(count(trace, R"("path":"Rig/Wand/FX","active":true)"), 2u);
    EXPECT_EQ(count(trace, R"("path":"Rig/Wand/FX","active":false)"), 3u);
    EXPECT_NE(trace.find(R"({"frame":60,"time":1.0,"type":"input","key_down":"left ctrl"})"), std::string::npos);
    // One entry with two keys: one record each, in the input script's order of keys.
    EXPECT_NE(trace.find(R"({"frame":100,"time":1.666667,"type":"input","key_down":"left ctrl"})"
                         "\n" R"({"frame":100,"time":1.666667,"type":"input","mouse_down":0})"),
              std::string::npos);
}

}  // namespace
