// The particles example: a bolt through a trigger into a wall and a fountain of sparks onto a floor,
// on a real Bullet world, run twice to the same dump and checked against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

class ParticlesExample : public korvex::test::CliTest {};

TEST_F(ParticlesExample, RunsToItsGoldenDumpEveryTime) {
    const ExampleRun example = run_example_to_golden("particles", 120);
    const std::string& dump = example.dump;
    // Two seconds in, the first burst has just died; ten of the rest stay inside the trigger sphere.
    EXPECT_NE(dump.find("\"particleCount\": 60"), std::string::npos);
    EXPECT_NE(dump.find("\"triggerInside\": 10"), std::string::npos);
}

}  // namespace
