// korvex report and korvex test --html: one self-contained HTML page of a run of scene files.

#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

#include "cli_support.h"

namespace korvex::test {
namespace {

using Json = nlohmann::json;

class ReportCommand : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        fs::create_directories(dir_ / "suite");
        // A log line that tries to end the data's script element, and an expectation that fails.
        write("suite/broken.json", R"({"format": "korvex-scene", "version": 1, "test": {"frames": 3},
          "objects": [{"name": "Hero", "machines": [{"name": "Main",
            "variables": [{"name": "hp", "type": "int", "value": 3}],
            "states": [{"name": "Talk", "actions": [{"class": "WriteLog", "params": {"text": "</script><script>alert(1)</script>"}}]}]}]}],
          "expect": [{"object": "Hero", "variable": "hp", "equals": 4}, {"object": "Hero", "state": "Talk"}]})");
        write("suite/fine.json", R"({"format": "korvex-scene", "version": 1, "test": {"frames": 2},
          "objects": [{"name": "Calm", "machines": [{"name": "Main", "states": [{"name": "Idle"}]}]}]})");
    }
    /// The data a page holds, as its script reads it.
    static Json page_data(const std::string& html) {
        const std::string open = R"(<script type="application/json" id="korvex-data">)";
        const auto start = html.find(open);
        const auto end = html.find("</script>", start);
        if (start == std::string::npos || end == std::string::npos) return nullptr;
        return Json::parse(html.substr(start + open.size(), end - start - open.size()), nullptr, false);
    }
};

TEST_F(ReportCommand, WritesOnePageOfEveryScene) {
    const CliResult r =
        run("report suite '" + std::string(KORVEX_SOURCE_DIR) + "/examples/hello.json' -o ./report.html -j 2");
    // The page is what the command makes: a failing scene does not fail it.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("FAIL suite/broken.json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrote ./report.html"), std::string::npos) << r.out;
    const std::string html = read_file(dir_ / "report.html");
    const Json d = page_data(html);
    ASSERT_TRUE(d.is_object()) << "the data reads back as JSON";
    EXPECT_EQ(d["title"], "korvex report");
    EXPECT_EQ(d["summary"]["scenes"], 3);
    EXPECT_EQ(d["summary"]["failed"], 1);
    ASSERT_EQ(d["scenes"].size(), 3u);
    const Json& broken = d["scenes"][0];
    EXPECT_EQ(broken["scene"], "suite/broken.json");
    EXPECT_EQ(broken["outcome"], "failed");
    EXPECT_EQ(broken["expectations"][0]["passed"], false);
    EXPECT_EQ(broken["expectations"][0]["got"], "3");
    EXPECT_EQ(broken["machines"][0]["name"], "Main");
    EXPECT_EQ(broken["log"][0][2], "[Hero.Main] Talk / WriteLog: </script><script>alert(1)</script>");
    // Only the page's own two script elements end; the log line is inert text in the data.
    std::size_t ends = 0;
    for (auto at = html.find("</script>"); at != std::string::npos; at = html.find("</script>", at + 1)) ++ends;
    EXPECT_EQ(ends, 2u);
    EXPECT_EQ(d["scenes"][2]["machines"].size(), 2u) << "hello.json's two machines";
    // Nothing in the page reaches out: no outside address at all.
    EXPECT_FALSE(std::regex_search(html, std::regex(R"((https?|ftp|wss?):|//[a-z0-9.-]+\.[a-z]{2,}/)", std::regex::icase)));
}

TEST_F(ReportCommand, TestWritesThePageAndKeepsItsExitStatus) {
    const CliResult r = run("test suite --html page.html --snapshots none");
    EXPECT_EQ(r.status, 1) << r.err;
    const Json d = page_data(read_file(dir_ / "page.html"));
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["title"], "korvex test");
    EXPECT_EQ(d["scenes"][1]["outcome"], "passed");

    // The page on standard output; the scenes' lines then go to standard error.
    const CliResult piped = run("report suite/fine.json -o -");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out.rfind("<!doctype html>", 0), 0u);
    EXPECT_NE(piped.err.find("PASS suite/fine.json"), std::string::npos) << piped.err;
}

TEST_F(ReportCommand, BadInputAndOutputsThatCannotBeWritten) {
    write("report.html", "kept");
    struct Case {
        const char* args;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"report suite -o /dev/full", 1, "not written in full to /dev/full"},
        {"report suite -o no/such/folder/r.html", 2, "no folder \"no/such/folder\" to write the page"},
        {"report suite -o suite", 2, "is a folder"},
        {"report suite", 2, "--output"},
        {"report nothing.json -o report.html", 2, "no such file or folder"},
        {"report suite -o report.html --snapshots 1,,2", 2, "--snapshots must be"},
        {"report suite -o report.html --snapshot-size 10", 2, "--snapshot-size must be"},
        {"test suite --snapshots end", 2, "need --html"},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(read_file(dir_ / "report.html"), "kept") << "a run refused up front leaves the file as it was";
}

}  // namespace
}  // namespace korvex::test
