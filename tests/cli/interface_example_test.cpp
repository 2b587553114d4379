// The interface example: a caption whose box follows its changing text, a banner that fades in and
// out and switches itself off, and render buffers scaled before the first frame, run twice to the
// same dump and trace and checked against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;

class InterfaceExample : public korvex::test::CliTest {};

TEST_F(InterfaceExample, RunsToItsGoldenDumpEveryTime) {
    const std::string source = KORVEX_SOURCE_DIR;
    const std::string args =
        "run '" + source + "/examples/interface.json' --frames 90 --dump dump.json --trace trace.jsonl --check";
    const korvex::test::CliResult first = run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string dump = read_file(dir_ / "dump.json"), trace = read_file(dir_ / "trace.jsonl");
    const korvex::test::CliResult second = run(args);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(dump, read_file(dir_ / "dump.json"));
    EXPECT_EQ(trace, read_file(dir_ / "trace.jsonl"));
    EXPECT_EQ(dump, read_file(source + "/tests/cli/golden/interface_dump.json"))
        << "the example's dump changed; if that is intended, regenerate with:\n  korvex run examples/interface.json "
           "--frames 90 --dump tests/cli/golden/interface_dump.json";

    // The buffers were scaled, the box holds the last text, and the scaler's unlimited height shows
    // in the scene files' notation.
    EXPECT_NE(dump.find("\"width_factor\": 0.75"), std::string::npos);
    EXPECT_NE(dump.find("\"lastText\": \"Go!\""), std::string::npos);
    EXPECT_NE(dump.find("\"maxSize\": [320.0, \"Infinity\"]"), std::string::npos);
}

}  // namespace
