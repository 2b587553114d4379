// The arena example: three dozen balls dropped at seeded random places, their collisions counted
// per object, each destroyed after a delay. The same file gives the same run every time: byte for
// byte the same dump and trace from korvex run, mid-run and at the end, and korvex test finds no
// run that differs.

#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;

class ArenaExample : public korvex::test::CliTest {};

TEST_F(ArenaExample, RunsTheSameEveryTime) {
    // Twice to the end, to the same dump and trace, which is the golden dump.
    const ExampleRun example = run_example_to_golden("arena", 480, "--check");
    EXPECT_NE(example.trace.find("\"event\":\"COLLISION ENTER\""), std::string::npos);
    EXPECT_NE(example.dump.find("\"draws\": 108"), std::string::npos);

    // Mid-run, with balls falling, touching and being destroyed, the dumps agree too.
    const std::string args = "run '" + std::string(KORVEX_SOURCE_DIR) + "/examples/arena.json' --frames 200 --dump";
    ASSERT_EQ(run(args + " first.json --trace first.jsonl").status, 0);
    ASSERT_EQ(run(args + " second.json --trace second.jsonl").status, 0);
    const std::string first = read_file(dir_ / "first.json");
    EXPECT_NE(first.find("\"path\": \"Ball[1]\""), std::string::npos);
    EXPECT_NE(first.find("\"contact\""), std::string::npos);
    EXPECT_EQ(first, read_file(dir_ / "second.json"));
    EXPECT_EQ(read_file(dir_ / "first.jsonl"), read_file(dir_ / "second.jsonl"));

    // korvex test runs it in fresh processes, several at once: every run passes and none differs.
    const korvex::test::CliResult tested =
        run("test '" + std::string(KORVEX_SOURCE_DIR) + "/examples/arena.json' --repeat 4 -j 4");
    EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
    EXPECT_NE(tested.out.find("PASS"), std::string::npos) << tested.out;
    EXPECT_EQ(tested.out.find("flaky"), std::string::npos) << tested.out;
}

}  // namespace
