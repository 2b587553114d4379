// korvex test --repeat (flaky scenes) and --fail-fast.

#include <string>

#include <nlohmann/json.hpp>

#include "cli_support.h"

namespace {

using korvex::test::CliTest;

/// Deletes marker.txt and expects to have found it: passes once per marker written.
const std::string kTakesTheMarker = R"({"format": "korvex-scene", "version": 1, "test": {"frames": 3},
 "objects": [{"name": "Hero", "machines": [{"name": "Main", "events": ["GONE", "MISSING"],
   "states": [{"name": "Start", "actions": [{"class": "DeleteFile",
                 "params": {"pathToFile": "marker.txt", "done": "GONE", "failed": "MISSING"}}],
               "transitions": [{"event": "GONE", "to": "Deleted"}, {"event": "MISSING", "to": "Missing"}]},
              {"name": "Deleted"}, {"name": "Missing"}]}]}],
 "expect": [{"object": "Hero", "state": "STATE"}]})";

std::string expecting(const std::string& state) {
    std::string s = kTakesTheMarker;
    s.replace(s.find("STATE"), 5, state);
    return s;
}

class Repeat : public CliTest {};

TEST_F(Repeat, RunsThatDifferAreFlakyAndFail) {
    write("flaky.json", expecting("Deleted"));
    write("steady.json", expecting("Missing"));
    write("marker.txt", "");
    const auto r = run("test flaky.json steady.json --repeat 3 -j 1 --json report.json");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("FAIL flaky.json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    flaky: passed 1 of 3 runs"), std::string::npos) << r.out;
    // steady.json misses the marker in its three runs (flaky.json took it in its first): it passes.
    EXPECT_NE(r.out.find("PASS steady.json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 passed, 1 failed, 1 flaky"), std::string::npos) << r.out;
    const auto report = nlohmann::json::parse(korvex::test::read_file(dir_ / "report.json"));
    ASSERT_EQ(report["scenes"].size(), 2u) << "one entry per scene, whatever its runs";
    EXPECT_EQ(report["scenes"][0]["note"], "flaky: passed 1 of 3 runs");
    EXPECT_EQ(report["scenes"][0]["outcome"], "failed");
    EXPECT_EQ(run("test steady.json --repeat 0").status, 2);
}

TEST_F(Repeat, FailFastStartsNothingAfterAFailure) {
    write("a_fails.json", expecting("Deleted"));  // no marker: it fails
    write("b.json", expecting("Missing"));
    write("c.json", expecting("Missing"));
    const auto all = run("test a_fails.json b.json c.json -j 1");
    EXPECT_NE(all.out.find("2 passed, 1 failed"), std::string::npos) << all.out;
    const auto fast = run("test a_fails.json b.json c.json -j 1 --fail-fast");
    EXPECT_EQ(fast.status, 1) << fast.out << fast.err;
    EXPECT_NE(fast.out.find("SKIP b.json (not run: an earlier scene failed (--fail-fast))"), std::string::npos) << fast.out;
    EXPECT_NE(fast.out.find("0 passed, 1 failed, 2 skipped"), std::string::npos) << fast.out;
}

}  // namespace
