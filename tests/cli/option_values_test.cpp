// The runner's answers to mistyped commands, flags and values: each names the command, and a
// value from a closed set gets the nearest one.

#include <string>
#include <vector>

#include "cli_support.h"

namespace {

using korvex::test::CliTest;

class OptionValues : public CliTest {};

TEST_F(OptionValues, RefusalsNameTheCommandAndTheNearestValue) {
    write("x.json", R"({"format": "korvex-scene", "version": 1, "objects": []})");
    struct Case {
        std::string args;
        std::string message;  // the whole first line of standard error starts with this
    };
    const std::vector<Case> cases = {
        {"diagram x.json --format svgg",
         "korvex diagram: --format: \"svgg\" is not one of mermaid, dot, svg, png; did you mean \"svg\"?"},
        {"run x.json --platform andriod",
         "korvex run: --platform: \"andriod\" is not one of android, desktop; did you mean \"android\"?"},
        {"test x.json --platform andriod",
         "korvex test: --platform: \"andriod\" is not one of android, desktop; did you mean \"android\"?"},
        {"test x.json --fail-on eror",
         "korvex test: --fail-on: \"eror\" is not one of warning, error; did you mean \"error\"?"},
        {"schema scen", "korvex schema: FORMAT: \"scen\" is not one of scene, dump, trace; did you mean \"scene\"?"},
        {"--log-level warnig run x.json",
         "korvex: --log-level: \"warnig\" is not one of info, warning, error, exception; did you mean \"warning\"?"},
        {"run x.json --color allways",
         "korvex run: --color: \"allways\" is not one of auto, always, never; did you mean \"always\"?"},
        {"run x.json --week-rule FirstFullWek",
         "korvex run: --week-rule: \"FirstFullWek\" is not one of FirstDay, FirstFullWeek, FirstFourDayWeek; did you mean "
         "\"FirstFullWeek\"?"},
        {"run x.json --first-day monday", "korvex run: --first-day: \"monday\" is not one of Sunday, Monday"},
        {"run x.json --platform ios",
         "korvex run: --platform: \"ios\" is not one of android, desktop (korvex run --help says more)"},
        {"report x.json", "korvex report: --output is required"},
        {"run", "korvex run: FILE is required"},
        {"--verison", "korvex: unknown flag \"--verison\"; did you mean \"--version\"?"},
        {"help nothing", "korvex: unknown command \"nothing\""},
        {"actions --json a.json", "korvex actions: no action or component named \"a.json\"; --json takes no file here"},
    };
    for (const Case& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.find("Run with --help"), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(OptionValues, VersionHelpAndUsage) {
    for (const char* flag : {"--version", "-V"}) {
        const auto r = run(flag);
        EXPECT_EQ(r.status, 0) << flag << r.err;
        EXPECT_EQ(r.out.rfind("korvex ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(" (commit "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" build)"), std::string::npos) << r.out;
    }
    const auto help = run("help run");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, run("run --help").out);
    // The program's name, not the path it was started by; the options of every command listed too.
    EXPECT_NE(help.out.find("Usage: korvex run "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("Options of every command"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--log-level LEVEL"), std::string::npos) << help.out;
    EXPECT_EQ(run("help").out, run("--help").out);
    EXPECT_EQ(run("--help").out.find(cli_), std::string::npos);
}

}  // namespace
