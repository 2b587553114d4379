// The runner's own command line: suggestions for unknown names, --version, logging options, scenes
// from standard input, shell completion and the width of the catalog listing.

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;

class CommandLine : public korvex::test::CliTest {};

// The path is fixed at compile time but read when the tests run, so the source tree must still be
// there.
const std::string kSource = KORVEX_SOURCE_DIR;

// One line for each of three levels, so that every threshold used below shows a different set. The
// first action names no level and is logged as info.
constexpr const char* kLoggingScene = R"({"format": "korvex-scene", "version": 1,
  "objects": [{"name": "L", "machines": [{"name": "M", "states": [{"name": "S", "actions": [
    {"class": "WriteLog", "params": {"text": "an info line"}},
    {"class": "WriteLog", "params": {"text": "a warning line", "level": "warning"}},
    {"class": "WriteLog", "params": {"text": "an error line", "level": "error"}}]}]}]}]})";

TEST_F(CommandLine, UnknownCommandsAndFlagsGetTheNearestName) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"vaildate x.json", "korvex: unknown command \"vaildate\"; did you mean \"validate\"? (korvex --help lists them)\n"},
        {"frobnicate", "korvex: unknown command \"frobnicate\" (korvex --help lists them)\n"},
        {"run x.json --frmes 3",
         "korvex run: unknown flag \"--frmes\"; did you mean \"--frames\"? (korvex run --help lists them)\n"},
        {"run x.json --dup=out.json",
         "korvex run: unknown flag \"--dup\"; did you mean \"--dump\"? (korvex run --help lists them)\n"},
        {"actions --jsn",
         "korvex actions: unknown flag \"--jsn\"; did you mean \"--json\"? (korvex actions --help lists them)\n"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, c.message) << c.args;
    }
}

TEST_F(CommandLine, VersionIsTheProjectsAndTheChangelogs) {
    const std::string cmake = read_file(kSource + "/CMakeLists.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(cmake, m, std::regex(R"(project\(korvex VERSION ([0-9.]+))")));
    const std::string version = m[1];
    const auto r = run("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("korvex " + version + " (commit ", 0), 0u) << r.out;
    const std::string changelog = read_file(kSource + "/CHANGELOG.md");
    EXPECT_NE(changelog.find("\n## " + version + " "), std::string::npos) << "CHANGELOG.md has no entry for " << version;
    EXPECT_NE(read_file(kSource + "/LICENSE").find("Copyright (c) 2026 The Korvex developers"), std::string::npos);
}

TEST_F(CommandLine, LogLevelAndColourChooseWhatTheLogShows) {
    write("log.json", kLoggingScene);
    // Each line names its machine, state and action.
    const std::string info = "[L.M] S / WriteLog: an info line\n", warning = "warning: [L.M] S / WriteLog: a warning line\n",
                      error = "error: [L.M] S / WriteLog: an error line\n";
    struct Case {
        std::string args;
        std::string err;
    } cases[] = {
        {"run log.json --frames 1", info + warning + error},
        {"run log.json --frames 1 -q", error},
        {"-q run log.json --frames 1", error},
        {"run log.json --frames 1 --log-level warning", warning + error},
        {"run log.json --frames 1 --log-level exception", ""},
        {"run log.json --frames 1 --color always --log-level error",
         "\x1b[31merror:\x1b[0m [L.M] S / WriteLog: an error line\n"},
        {"run log.json --frames 1 --color never --log-level error", error},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
    for (const char* bad : {"run log.json --log-level loud", "run log.json --color sometimes", "run log.json -q -v"}) {
        const auto r = run(bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_FALSE(r.err.empty()) << bad;
    }
    // On a terminal (script(1) gives one), auto colours unless NO_COLOR is set and not empty.
    const auto coloured = shell("script -qec '\"'\"$K\"'\" run log.json --frames 1 --log-level error' /dev/null");
    EXPECT_NE(coloured.out.find("\x1b[31merror:"), std::string::npos) << coloured.out;
    const auto plain = shell("NO_COLOR=1 script -qec '\"'\"$K\"'\" run log.json --frames 1 --log-level error' /dev/null");
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("error: [L.M] S / WriteLog: an error line"), std::string::npos) << plain.out;
    const auto verbose = run("run log.json --frames 2 -v --log-level exception");
    EXPECT_EQ(verbose.status, 0);
    EXPECT_NE(verbose.err.find("korvex run: loaded log.json in "), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("korvex run: played 2 frames in "), std::string::npos) << verbose.err;
}

TEST_F(CommandLine, RunDashReadsTheSceneFromStandardInput) {
    const std::string hello = read_file(kSource + "/examples/hello.json");
    write("hello.json", hello);
    const auto from_file = run("run hello.json --dump -");
    const auto from_stdin = run("run - --dump -", hello);
    EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
    EXPECT_EQ(from_stdin.out, from_file.out);

    const auto broken = run("run -", "{\"format\": \"korvex-scene\",\n \"version\": 1,,}");
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.err.rfind("<stdin>:2:", 0), 0u) << broken.err;
    // The same limit as a scene file, so that an endless stream ends with one message; read in
    // about the limit's memory, not twice it (the address-space cap makes that a failure; sanitizer
    // builds reserve too much address space for a cap, and run without one).
#if defined(__SANITIZE_ADDRESS__)
    const std::string cap;
#else
    const std::string cap = "ulimit -v 2000000 && ";
#endif
    const auto endless = shell(cap + "head -c 1073741825 /dev/zero | \"$K\" run - --max-memory 1G");
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "<stdin>: larger than the 1 GiB (1073741824 bytes) of memory a scene may take\n");
}

TEST_F(CommandLine, BashCompletionOffersCommandsFlagsAndClasses) {
    const auto script = run("completion bash");
    ASSERT_EQ(script.status, 0) << script.err;
    write("completion.bash", script.out);
    struct Case {
        const char* words;  // the words typed, the last one being completed
        const char* expected;
    } cases[] = {
        {"korvex val", "validate"},
        {"korvex actions Wai", "Wait WaitFrames"},
        {"korvex run x.json --fr", "--frames"},
        {"korvex lzf comp", "compress"},
        {"korvex run x.json --color al", "always"},
        {"korvex --vers", "--version"},
        {"korvex diagram x.json --format sv", "svg"},
        {"korvex schema sc", "scene"},
        {"korvex run x.json --platform and", "android"},
        {"korvex run x.json --week-rule FirstF", "FirstFullWeek FirstFourDayWeek"},
        {"korvex completion f", "fish"},
    };
    for (const auto& c : cases) {
        write("complete.sh", "source completion.bash\nCOMP_WORDS=(" + std::string(c.words) +
                                 ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_korvex\necho \"${COMPREPLY[*]}\"\n");
        const auto r = shell("bash complete.sh");
        EXPECT_EQ(r.status, 0) << c.words << "\n" << r.err;
        EXPECT_EQ(r.out, std::string(c.expected) + "\n") << c.words;
    }
    EXPECT_EQ(run("completion tcsh").status, 2);
}

TEST_F(CommandLine, ZshAndFishCompletionOfferTheSameValues) {
    const auto zsh = run("completion zsh");
    ASSERT_EQ(zsh.status, 0) << zsh.err;
    write("_korvex", zsh.out);
    if (shell("command -v zsh").status == 0) {
        const auto checked = shell("zsh -n _korvex");
        EXPECT_EQ(checked.status, 0) << checked.err;
    }
    for (const char* entry :
         {R"('*--format[mermaid (default), dot, svg or png]:value:(mermaid dot svg png)')", R"(:value:(android desktop)')",
          R"('1:FORMAT:(scene dump trace)')", R"('*:PATH:_files -g '\''*.json'\''')",
          R"(:value:(FirstDay FirstFullWeek FirstFourDayWeek)')"})
        EXPECT_NE(zsh.out.find(entry), std::string::npos) << entry;

    const auto fish = run("completion fish");
    ASSERT_EQ(fish.status, 0) << fish.err;
    write("korvex.fish", fish.out);
    if (shell("command -v fish").status != 0) GTEST_SKIP() << "fish is not installed (scripts/bootstrap installs it)";
    write("a.json", "{}");
    write("b.txt", "");
    struct Case {
        const char* line;
        const char* expected;  // the candidates, one a line, without their descriptions
    } cases[] = {
        {"korvex diagram x.json --format ", "dot\nmermaid\npng\nsvg\n"},
        {"korvex schema ", "dump\nscene\ntrace\n"},
        {"korvex run x.json --platform ", "android\ndesktop\n"},
        {"korvex run x.json --week-rule FirstF", "FirstFourDayWeek\nFirstFullWeek\n"},
        {"korvex run ", "a.json\n"},
        {"korvex actions Wai", "Wait\nWaitFrames\n"},
        {"korvex --log-level e", "error\nexception\n"},
    };
    for (const auto& c : cases) {
        const auto r = shell("fish -c \"source korvex.fish; complete -C '" + std::string(c.line) + "'\" | cut -f1");
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r.err;
        EXPECT_EQ(r.out, c.expected) << c.line;
    }
}

// A run longer than a second shows its progress on a terminal (script(1) gives it one), and clears
// the line at the end; elsewhere nothing is written.
TEST_F(CommandLine, ALongRunShowsProgressOnATerminalOnly) {
    write("empty.json", R"({"format": "korvex-scene", "version": 1, "objects": []})");
    // The line's delay is set to 0, so that the test does not depend on the machine's speed.
    const auto tty =
        shell("KORVEX_PROGRESS_AFTER_MS=0 script -qec '\"'\"$K\"'\" run empty.json --frames 2500000' /dev/null");
    EXPECT_EQ(tty.status, 0) << tty.err;
    EXPECT_NE(tty.out.find("\r\x1b[Kframe "), std::string::npos) << tty.out.substr(0, 200);
    EXPECT_NE(tty.out.find("/2500000, "), std::string::npos) << tty.out.substr(0, 200);
    EXPECT_NE(tty.out.find(" frames/s"), std::string::npos) << tty.out.substr(0, 200);
    EXPECT_EQ(tty.out.substr(tty.out.size() - 4), "\r\x1b[K") << tty.out.substr(tty.out.size() - 100);
    const auto file = run("run empty.json --frames 2500000");
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.err, "");
}

TEST_F(CommandLine, TheCatalogListingFitsAHundredColumns) {
    const auto r = run("actions");
    ASSERT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::size_t count = 0;
    // The size is in bytes, so a character outside ASCII counts more than once towards the
    // hundred.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 100u) << line;
    // Without this an empty listing would pass, since the loop would have no line to check.
    EXPECT_GT(count, 100u);
}

}  // namespace

TEST_F(CommandLine, TheManualPageIsCurrent) {
    const auto r = run("man");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file(kSource + "/docs/korvex.1"))
        << "docs/korvex.1 is not what the option tables give; regenerate it with: korvex man > docs/korvex.1";
    // Every command and option is in it; the hidden command itself is not listed in --help.
    for (const char* part :
         {".SS \"test\"", "\\fB\\-\\-shard\\fR \\fIK/N|auto\\fR", ".SS \"merge\"", "One of: text, json, github, sarif."})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    EXPECT_EQ(run("--help").out.find("  man "), std::string::npos);
    write("korvex.1", r.out);
    if (shell("command -v groff").status == 0) {
        const auto rendered = shell("groff -man -ww -z korvex.1");
        EXPECT_EQ(rendered.err, "") << "groff warns about the page";
    }
}
