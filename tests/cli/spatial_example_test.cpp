// The spatial example: a mouse pick, a scanner ray, a radar loop over a sphere and a lead point on
// a real Bullet world, run twice to the same dump, log and trace, and checked against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;

class SpatialExample : public korvex::test::CliTest {};

TEST_F(SpatialExample, RunsToItsGoldenDumpEveryTime) {
    const std::string source = KORVEX_SOURCE_DIR;
    const std::string args = "run '" + source + "/examples/spatial.json' --frames 600 --dump dump.json --trace trace.jsonl";
    const korvex::test::CliResult first = run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string dump = read_file(dir_ / "dump.json"), trace = read_file(dir_ / "trace.jsonl");
    const korvex::test::CliResult second = run(args);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(dump, read_file(dir_ / "dump.json"));
    EXPECT_EQ(trace, read_file(dir_ / "trace.jsonl"));
    EXPECT_EQ(first.err, second.err);
    EXPECT_EQ(dump, read_file(source + "/tests/cli/golden/spatial_dump.json"))
        << "the example's dump changed; if that is intended, regenerate with:\n  korvex run examples/spatial.json "
           "--frames 600 --dump tests/cli/golden/spatial_dump.json";

    // The radar's first sweep: one query, then one line per object, in joining order.
    EXPECT_EQ(first.err.rfind("DoOverlap\ngetting index0\ngetting index1\ngetting index2\nDoOverlap\n", 0), 0u)
        << first.err;
    // The mouse pick draws its ray in every frame.
    EXPECT_NE(trace.find("{\"frame\":599,\"time\":9.983334,\"type\":\"line\""), std::string::npos);
}

}  // namespace
