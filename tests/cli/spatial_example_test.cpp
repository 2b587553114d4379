// The spatial example: a mouse pick, a scanner ray, a radar loop over a sphere and a lead point on
// a real Bullet world, run twice to the same dump, log and trace, and checked against its golden dump.

#include <string>

#include "cli_support.h"

namespace {

class SpatialExample : public korvex::test::CliTest {};

TEST_F(SpatialExample, RunsToItsGoldenDumpEveryTime) {
    const ExampleRun example = run_example_to_golden("spatial", 600);
    const std::string& trace = example.trace;

    // The radar's first sweep: one query, then one line per object, in joining order.
    EXPECT_EQ(example.result.err.rfind("DoOverlap\ngetting index0\ngetting index1\ngetting index2\nDoOverlap\n", 0), 0u)
        << example.result.err;
    // The mouse pick draws its ray in every frame.
    EXPECT_NE(trace.find("{\"frame\":599,\"time\":9.983334,\"type\":\"line\""), std::string::npos);
}

}  // namespace
