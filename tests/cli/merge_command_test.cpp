// korvex merge: the shares' JSON reports joined into the reports of one run, compared with an
// unsharded run of the same suite, and the results it refuses.

#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.h"

namespace {

using korvex::test::CliTest;
using korvex::test::read_file;
using Json = nlohmann::ordered_json;

/// The value without its times ("seconds" at any depth), which differ from run to run.
Json without_times(Json j) {
    if (j.is_object()) {
        j.erase("seconds");
        for (auto& [key, value] : j.items()) value = without_times(value);
    } else if (j.is_array()) {
        for (auto& v : j) v = without_times(v);
    }
    return j;
}

std::string junit_without_times(const std::string& xml) {
    return std::regex_replace(xml, std::regex(R"( time="[^"]*")"), "");
}

Json page_data(const std::string& html) {
    const std::string open = R"(<script type="application/json" id="korvex-data">)";
    const auto start = html.find(open);
    const auto end = html.find("</script>", start);
    if (start == std::string::npos || end == std::string::npos) return nullptr;
    return Json::parse(html.substr(start + open.size(), end - start - open.size()), nullptr, false);
}

class MergeCommand : public CliTest {
protected:
    /// Two folders and a file, with every outcome: the runs' order is the folders' given order.
    void SetUp() override {
        CliTest::SetUp();
        const std::string counter = R"({"format": "korvex-scene", "version": 1, "test": {"frames": 3},
          "objects": [{"name": "Hero", "machines": [{"name": "Main",
            "variables": [{"name": "hp", "type": "int", "value": 1}],
            "states": [{"name": "Idle", "actions": [{"class": "WriteLog", "params": {"text": "hello <b>"}}]}]}]}],
          "expect": [{"object": "Hero", "variable": "hp", "equals": EXPECTED}]})";
        korvex::test::fs::create_directories(dir_ / "b/deep");
        korvex::test::fs::create_directories(dir_ / "a");
        for (int i = 0; i < 7; ++i)
            write("b/s" + std::to_string(i) + ".json", std::regex_replace(counter, std::regex("EXPECTED"), "1"));
        write("b/deep/fails.json", std::regex_replace(counter, std::regex("EXPECTED"), "2"));
        write("a/broken.json", R"({"format": "korvex-scene", "version": 1, "objects": [}")");
        write("a/needs.json",
              R"({"format": "korvex-scene", "version": 1, "objects": [], "test": {"requires": ["network"]}})");
        write("a/z.json", std::regex_replace(counter, std::regex("EXPECTED"), "1"));
        write("lone.json", std::regex_replace(counter, std::regex("EXPECTED"), "1"));
    }
    const std::string suite_ = "b a lone.json";
};

TEST_F(MergeCommand, SharesMergeIntoTheReportsOfOneRun) {
    const auto whole = run("test " + suite_ + " --json whole.json --junit whole.xml --html whole.html");
    EXPECT_EQ(whole.status, 2) << whole.err;  // a scene does not load
    for (int k = 1; k <= 3; ++k)
        run("test " + suite_ + " --shard " + std::to_string(k) + "/3 --json shard" + std::to_string(k) + ".json");
    const auto merged =
        run("merge shard3.json shard1.json shard2.json --json merged.json --junit merged.xml --html merged.html");
    EXPECT_EQ(merged.status, whole.status) << merged.err;
    EXPECT_NE(merged.out.find("9 passed, 2 failed, 1 skipped"), std::string::npos) << merged.out;

    const Json a = Json::parse(read_file(dir_ / "whole.json")), b = Json::parse(read_file(dir_ / "merged.json"));
    EXPECT_EQ(without_times(a), without_times(b));
    EXPECT_EQ(b["scenes"].size(), 12u);
    EXPECT_EQ(b["scenes"][0]["scene"], "b/deep/fails.json");
    EXPECT_EQ(b["scenes"][11]["scene"], "lone.json");
    EXPECT_TRUE(b["scenes"][1]["data"].is_object()) << "the run's report data is kept";
    // The time is that of the shares together.
    double shares = 0;
    for (int k = 1; k <= 3; ++k)
        shares += Json::parse(read_file(dir_ / ("shard" + std::to_string(k) + ".json")))["seconds"].get<double>();
    EXPECT_DOUBLE_EQ(b["seconds"].get<double>(), shares);

    EXPECT_EQ(junit_without_times(read_file(dir_ / "whole.xml")), junit_without_times(read_file(dir_ / "merged.xml")));
    const Json page_a = page_data(read_file(dir_ / "whole.html")), page_b = page_data(read_file(dir_ / "merged.html"));
    ASSERT_FALSE(page_a.is_discarded());
    EXPECT_EQ(without_times(page_a), without_times(page_b));
    EXPECT_FALSE(page_b["scenes"][1]["machines"].empty()) << "the merged page shows the runs";
}

TEST_F(MergeCommand, RefusesResultsThatAreNotOneSuite) {
    for (int k = 1; k <= 3; ++k)
        run("test " + suite_ + " --shard " + std::to_string(k) + "/3 --json shard" + std::to_string(k) + ".json");
    run("test " + suite_ + " --shard 1/2 --json half.json");
    run("test " + suite_ + " --json whole.json");
    write("other.json", R"({"name": "game"})");
    write("bad_entry.json", R"({"scenes": [{"scene": "x.json", "outcome": "maybe"}]})");
    struct Case {
        std::string args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"merge shard1.json shard2.json", "share 3 of 3 is missing"},
        {"merge shard1.json shard2.json shard3.json shard2.json", "\"shard2.json\" and \"shard2.json\" are both share 2/3"},
        {"merge shard1.json shard2.json half.json shard3.json",
         "different splits: \"shard1.json\" is share 1/3, \"half.json\" share 1/2"},
        {"merge whole.json shard1.json shard2.json shard3.json", "is in both \"whole.json\" and \"shard"},
        {"merge --partial whole.json shard1.json", "is in both \"whole.json\" and \"shard1.json\""},
        {"merge other.json", "\"other.json\" is not a report of korvex test --json: no \"scenes\" list"},
        {"merge bad_entry.json", "scene 0 has no known \"outcome\""},
        {"merge missing.json", "cannot read \"missing.json\""},
        {"merge whole.json --json - --junit -", "only one of --junit, --json and --html"},
    };
    for (const Case& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err.rfind("korvex merge: ", 0), 0u) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    const auto partial = run("merge --partial shard1.json --json -");
    EXPECT_EQ(partial.err.find("korvex merge: "), std::string::npos) << partial.err;
    EXPECT_EQ(Json::parse(partial.out)["shard"], nullptr);
}

}  // namespace
