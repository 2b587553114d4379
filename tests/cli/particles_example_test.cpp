// The particles example: a bolt through a trigger into a wall and a fountain of sparks onto a floor,
// on a real Bullet world, run twice to the same dump and checked against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;

class ParticlesExample : public korvex::test::CliTest {};

TEST_F(ParticlesExample, RunsToItsGoldenDumpEveryTime) {
    const std::string source = KORVEX_SOURCE_DIR;
    const std::string args = "run '" + source + "/examples/particles.json' --frames 120 --dump dump.json";
    const korvex::test::CliResult first = run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string dump = read_file(dir_ / "dump.json");
    ASSERT_EQ(run(args).status, 0);
    EXPECT_EQ(dump, read_file(dir_ / "dump.json"));
    EXPECT_EQ(dump, read_file(source + "/tests/cli/golden/particles_dump.json"))
        << "the example's dump changed; if that is intended, regenerate with:\n  korvex run examples/particles.json "
           "--frames 120 --dump tests/cli/golden/particles_dump.json";
    // Two seconds in, the first burst has just died; ten of the rest stay inside the trigger sphere.
    EXPECT_NE(dump.find("\"particleCount\": 60"), std::string::npos);
    EXPECT_NE(dump.find("\"triggerInside\": 10"), std::string::npos);
}

}  // namespace
