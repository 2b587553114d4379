// The hierarchy example: a rig switched on and back off, clones placed under a turned shelf and
// collected by name, and a pulsing emission colour, run twice to the same dump and trace and checked
// against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;

class HierarchyExample : public korvex::test::CliTest {};

TEST_F(HierarchyExample, RunsToItsGoldenDumpEveryTime) {
    const std::string source = KORVEX_SOURCE_DIR;
    const std::string args =
        "run '" + source + "/examples/hierarchy.json' --frames 150 --dump dump.json --trace trace.jsonl";
    const korvex::test::CliResult first = run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string dump = read_file(dir_ / "dump.json"), trace = read_file(dir_ / "trace.jsonl");
    const korvex::test::CliResult second = run(args);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(dump, read_file(dir_ / "dump.json"));
    EXPECT_EQ(trace, read_file(dir_ / "trace.jsonl"));
    EXPECT_EQ(dump, read_file(source + "/tests/cli/golden/hierarchy_dump.json"))
        << "the example's dump changed; if that is intended, regenerate with:\n  korvex run examples/hierarchy.json "
           "--frames 150 --dump tests/cli/golden/hierarchy_dump.json";

    // Nothing in the example is misconfigured: no warnings or errors.
    EXPECT_EQ(first.err.find("Missing"), std::string::npos) << first.err;
    // The clones are named, placed relative to the shelf, and the unnamed one keeps the clone name.
    EXPECT_NE(dump.find("\"path\": \"Shelf/Lamp[1]\""), std::string::npos);
    EXPECT_NE(dump.find("\"path\": \"LampTemplate (Clone)\""), std::string::npos);
    EXPECT_NE(dump.find("\"name\": \"Ember (Instance)\""), std::string::npos);
}

}  // namespace
