// korvex test's shares: K and N from a job system's variables, shares balanced by an earlier
// run's times, and the choice of scenes (--exclude, -k, --list, files that are not scenes).

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.h"

namespace {

using korvex::test::CliTest;

/// Every variable that --shard auto reads, unset so that the machine's own do not count.
const std::string kClean =
    "env -u SLURM_ARRAY_TASK_ID -u SLURM_ARRAY_TASK_COUNT -u SLURM_ARRAY_TASK_MIN -u SLURM_ARRAY_TASK_STEP "
    "-u JOB_COMPLETION_INDEX -u KORVEX_SHARD_COUNT -u CI_NODE_INDEX -u CI_NODE_TOTAL -u CIRCLE_NODE_INDEX "
    "-u CIRCLE_NODE_TOTAL -u BUILDKITE_PARALLEL_JOB -u BUILDKITE_PARALLEL_JOB_COUNT ";

std::string tiny_scene() { return R"({"format": "korvex-scene", "version": 1, "objects": [], "test": {"frames": 1}})"; }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class Shards : public CliTest {
protected:
    /// Twelve scenes in suite/.
    void make_suite(int count = 12) {
        korvex::test::fs::create_directories(dir_ / "suite");
        for (int i = 0; i < count; ++i) write("suite/s" + std::to_string(i) + ".json", tiny_scene());
    }
};

TEST_F(Shards, AutoTakesTheShareFromEachJobSystem) {
    make_suite();
    struct Case {
        std::string env;
        std::string shard;   // what it must equal, K/N
        std::string source;  // the start of the job system's name as printed
    };
    const std::vector<Case> cases = {
        {"SLURM_ARRAY_TASK_ID=3 SLURM_ARRAY_TASK_COUNT=4 SLURM_ARRAY_TASK_MIN=1", "3/4", "a Slurm job array"},
        {"SLURM_ARRAY_TASK_ID=2 SLURM_ARRAY_TASK_COUNT=4 SLURM_ARRAY_TASK_MIN=0", "3/4", "a Slurm job array"},
        {"SLURM_ARRAY_TASK_ID=7 SLURM_ARRAY_TASK_COUNT=3 SLURM_ARRAY_TASK_MIN=3 SLURM_ARRAY_TASK_STEP=2", "3/3",
         "a Slurm job array"},
        {"JOB_COMPLETION_INDEX=0 KORVEX_SHARD_COUNT=3", "1/3", "a Kubernetes indexed Job"},
        {"JOB_COMPLETION_INDEX=2 KORVEX_SHARD_COUNT=9 --shard-count 3", "3/3", "a Kubernetes indexed Job"},
        {"CI_NODE_INDEX=2 CI_NODE_TOTAL=5", "2/5", "GitLab"},
        {"CIRCLE_NODE_INDEX=4 CIRCLE_NODE_TOTAL=5", "5/5", "CircleCI"},
        {"BUILDKITE_PARALLEL_JOB=0 BUILDKITE_PARALLEL_JOB_COUNT=2", "1/2", "Buildkite"},
        // Two systems that agree are one share.
        {"CI_NODE_INDEX=1 CI_NODE_TOTAL=2 BUILDKITE_PARALLEL_JOB=0 BUILDKITE_PARALLEL_JOB_COUNT=2", "1/2", "GitLab"},
    };
    for (const Case& c : cases) {
        // Variables first, then the runner's own options (a case may add --shard-count).
        std::string vars = c.env, extra;
        if (const auto at = vars.find(" --"); at != std::string::npos) {
            extra = vars.substr(at);
            vars.resize(at);
        }
        const auto automatic = shell(kClean + vars + " \"$K\" test suite --shard auto --list" + extra);
        ASSERT_EQ(automatic.status, 0) << c.env << "\n" << automatic.err;
        EXPECT_NE(automatic.err.find("shard " + c.shard + " from " + c.source), std::string::npos) << c.env << "\n"
                                                                                                   << automatic.err;
        const auto given = shell(kClean + "\"$K\" test suite --shard " + c.shard + " --list");
        EXPECT_EQ(automatic.out, given.out) << c.env;
    }
}

TEST_F(Shards, AutoRefusesMissingPartialAndDisagreeingVariables) {
    make_suite();
    struct Case {
        std::string env;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "found no job system; it reads SLURM_ARRAY_TASK_ID"},
        {"", "BUILDKITE_PARALLEL_JOB and BUILDKITE_PARALLEL_JOB_COUNT (Buildkite"},
        {"CI_NODE_INDEX=1", "CI_NODE_INDEX is set but CI_NODE_TOTAL is not"},
        {"CI_NODE_INDEX=one CI_NODE_TOTAL=2", "CI_NODE_INDEX is \"one\", not a whole number"},
        {"CI_NODE_INDEX=3 CI_NODE_TOTAL=2", "gives share 3 of 2"},
        {"CI_NODE_INDEX=0 CI_NODE_TOTAL=2", "the index must be the first one"},
        {"JOB_COMPLETION_INDEX=1", "give --shard-count N or set KORVEX_SHARD_COUNT"},
        {"SLURM_ARRAY_TASK_ID=4 SLURM_ARRAY_TASK_COUNT=2 SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_STEP=2",
         "the index must be the first one or a step after it"},
        {"SLURM_ARRAY_TASK_ID=1 SLURM_ARRAY_TASK_COUNT=4 SLURM_ARRAY_TASK_MIN=1 CIRCLE_NODE_INDEX=1 CIRCLE_NODE_TOTAL=4",
         "two job systems give different shares: 1/4 from a Slurm job array"},
    };
    for (const Case& c : cases) {
        const auto r = shell(kClean + c.env + " \"$K\" test suite --shard auto");
        EXPECT_EQ(r.status, 2) << c.env;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.env << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("korvex test: ", 0), 0u) << r.err;
    }
    const auto mismatch = shell(kClean + "CI_NODE_INDEX=1 CI_NODE_TOTAL=2 \"$K\" test suite --shard auto --shard-count 3");
    EXPECT_EQ(mismatch.status, 2);
    EXPECT_NE(mismatch.err.find("--shard-count 3 differs from the 2 shares"), std::string::npos) << mismatch.err;
}

TEST_F(Shards, DurationsBalanceSkewedSharesAndKeepEachSceneOnce) {
    // A few long scenes among many short ones, and two new scenes that the earlier run did not have.
    make_suite(0);
    std::map<std::string, double> seconds;
    nlohmann::json scenes = nlohmann::json::array();
    for (int i = 0; i < 60; ++i) {
        const std::string path = "suite/s" + std::to_string(i) + ".json";
        write(path, tiny_scene());
        if (i >= 58) continue;
        const double s = i < 3 ? 20.0 + i : 0.5 + (i % 7) * 0.25;
        seconds[path] = s;
        scenes.push_back({{"scene", path}, {"outcome", "passed"}, {"seconds", s}, {"data", {{"large", "ignored"}}}});
    }
    scenes.push_back({{"scene", "suite/gone.json"}, {"outcome", "passed"}, {"seconds", 99.0}});
    write("earlier.json", nlohmann::json{{"passed", 58}, {"scenes", scenes}}.dump());
    std::vector<double> known;
    for (const auto& [path, s] : seconds) known.push_back(s);
    std::sort(known.begin(), known.end());
    const double median = (known[known.size() / 2 - 1] + known[known.size() / 2]) / 2;  // new scenes count as this

    for (const std::uint64_t n : {3u, 4u}) {
        std::multiset<std::string> seen;
        std::vector<double> load;
        for (std::uint64_t k = 1; k <= n; ++k) {
            const std::string args =
                "test suite --durations earlier.json --list --shard " + std::to_string(k) + "/" + std::to_string(n);
            const auto r = run(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, run(args).out) << "the same file gives the same shares";
            double sum = 0;
            for (const std::string& path : lines_of(r.out)) {
                seen.insert(path);
                sum += seconds.count(path) ? seconds[path] : median;
            }
            load.push_back(sum);
        }
        EXPECT_EQ(seen.size(), 60u);
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 60u) << "a scene in two shares";
        const double mean = std::accumulate(load.begin(), load.end(), 0.0) / static_cast<double>(n);
        EXPECT_LE(*std::max_element(load.begin(), load.end()), 1.15 * mean) << "for " << n << " shares";
    }

    const auto bad = write("bad.json", R"({"scenes": [{"scene": "x.json"}]})");
    for (const std::string& args : {std::string("test suite --shard 1/2 --durations bad.json"),
                                    std::string("test suite --shard 1/2 --durations missing.json"),
                                    std::string("test suite --durations earlier.json")}) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err.rfind("korvex test: ", 0), 0u) << args << "\n" << r.err;
    }
}

TEST_F(Shards, ChoiceOfScenes) {
    make_suite(3);
    write("suite/results.json", R"({"passed": 3, "scenes": []})");
    write("suite/package.json", R"({"name": "game"})");
    korvex::test::fs::create_directories(dir_ / "suite/slow");
    write("suite/slow/big.json", tiny_scene());
    struct Case {
        std::string args;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"test suite --list", {"suite/s0.json", "suite/s1.json", "suite/s2.json", "suite/slow/big.json"}},
        {"test suite --list --exclude 'slow/*'", {"suite/s0.json", "suite/s1.json", "suite/s2.json"}},
        {"test suite --list --exclude s1.json --exclude 'suite/s2*'", {"suite/s0.json", "suite/slow/big.json"}},
        {"test suite --list -k big -k s0", {"suite/s0.json", "suite/slow/big.json"}},
        {"test suite --list -k nothing", {}},
        // Named on the command line, a file runs whatever it holds.
        {"test suite/package.json --list", {"suite/package.json"}},
    };
    for (const Case& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(lines_of(r.out), c.listed) << c.args;
    }
    // A second run with its report in the folder passes; -v names the files left out, once.
    EXPECT_EQ(run("test suite --json suite/results.json").status, 0);
    const auto again = run("test suite --json suite/results.json -v");
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    const std::string note = "not scenes (no \"format\": \"korvex-scene\"), not run: suite/package.json suite/results.json";
    EXPECT_NE(again.err.find(note), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find(note), again.err.rfind(note));
    EXPECT_EQ(run("test suite --json suite/results.json").err.find("not scenes"), std::string::npos);
}

TEST_F(Shards, ReportsOnStandardOutput) {
    make_suite(2);
    const auto junit = run("test suite --junit -");
    EXPECT_EQ(junit.status, 0) << junit.err;
    EXPECT_EQ(junit.out.rfind("<?xml", 0), 0u) << junit.out;
    EXPECT_NE(junit.err.find("2 passed, 0 failed"), std::string::npos) << "the lines go to standard error";
    const auto json = run("test suite --json -");
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["passed"], 2);
    EXPECT_FALSE(korvex::test::fs::exists(dir_ / "-"));
    for (const std::string& args :
         {std::string("test suite --junit - --json -"), std::string("test suite --json - --html -"),
          std::string("test suite --shard-count 2")}) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err.rfind("korvex test: ", 0), 0u) << args << "\n" << r.err;
    }
}

}  // namespace
