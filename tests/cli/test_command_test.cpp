// korvex test and the strict runs: exit statuses, expectation messages, shards and reports.

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.h"

namespace {

using korvex::test::CliTest;
using korvex::test::read_file;

/// A scene with one machine on "Hero": score goes to 3 in frame 0, then it logs `log` at `level`.
std::string scene(const std::string& expect, const std::string& level = "info", const std::string& log = "done") {
    return R"({"format": "korvex-scene", "version": 1,
  "objects": [{"name": "Hero", "machines": [{"name": "Main",
    "variables": [{"name": "score", "type": "int", "value": 0}, {"name": "speed", "type": "float", "value": 0}],
    "states": [{"name": "Start",
      "actions": [{"class": "SetIntValue", "params": {"intVariable": {"var": "score"}, "intValue": 3}},
                  {"class": "SetFloatValue", "params": {"floatVariable": {"var": "speed"}, "floatValue": 2.5}}],
      "transitions": [{"event": "FINISHED", "to": "Done"}]},
     {"name": "Done", "actions": [{"class": "WriteLog", "params": {"text": ")" +
           log + R"(", "level": ")" + level + R"("}}]}]}]}],
  "test": {"frames": 5},
  "expect": [)" +
           expect + R"(]
})";
}

// Writes small scenes, runs the program on them and checks its exit status, its text and its
// report files. Most scenes come from scene() above, whose run of 5 frames ends with score 3,
// speed 2.5 and one log line, so a test picks its outcome through the expectation and the log
// level it passes. A status of 0 means passed, 1 that a scene failed and 2 that some input could
// not be used.
class TestCommand : public CliTest {};

TEST_F(TestCommand, ExitStatusesOfTestAndStrictRuns) {
    write("pass.json", scene(R"({"object": "Hero", "variable": "score", "equals": 3})"));
    write("fail.json", scene(R"({"object": "Hero", "variable": "score", "equals": 4})"));
    write("warns.json", scene("", "warning"));
    write("errs.json", scene("", "error"));
    write("expected_error.json",
          scene(R"({"log": "^\\[Hero\\.Main\\] Done / WriteLog: done$", "level": "error"})", "error"));
    write("broken.json", R"({"format": "korvex-scene", "version": 1, "objects": [}")");
    write("bad_expect.json", scene(R"({"object": "Hero", "variable": "scroe", "equals": 3})"));
    struct Case {
        std::string args;
        int status;
    };
    const std::vector<Case> cases = {
        {"run pass.json", 0},
        {"run errs.json", 0},  // not strict: only exceptions fail a run
        {"run errs.json --fail-on error", 1},
        {"run warns.json --fail-on error", 0},
        {"run warns.json --fail-on warning", 1},
        {"run errs.json --fail-on warning", 1},
        {"run expected_error.json --fail-on error", 1},  // a log entry expects the line only with --check
        {"run expected_error.json --check --fail-on error", 0},
        {"run fail.json", 0},  // expectations are checked with --check only
        {"run fail.json --check", 1},
        {"run pass.json --fail-on fatal", 2},
        {"run broken.json --fail-on error", 2},
        {"test pass.json", 0},
        {"test fail.json", 1},
        {"test pass.json fail.json", 1},
        {"test warns.json", 0},  // korvex test fails on errors by default
        {"test errs.json", 1},
        {"test warns.json --fail-on warning", 1},
        {"test expected_error.json", 0},
        {"test broken.json", 2},
        {"test bad_expect.json", 2},
        {"test pass.json broken.json fail.json", 2},
        {"test missing.json", 2},
        {"test /dev/zero", 2},  // read as far as a scene file may go
        {"test pass.json --shard 2/1", 2},
        {"test pass.json -j 0", 2},
    };
    for (const Case& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    }
}

TEST_F(TestCommand, PlatformAndClassPathArePassedOnToEachRun) {
    // The action is handed the notAndroid variable, and the expectations look at both that
    // variable and the state the machine is in when the run ends.
    write("vibrate.json", R"({"format": "korvex-scene", "version": 1,
      "objects": [{"name": "Phone", "machines": [{"name": "Main",
        "variables": [{"name": "notAndroid", "type": "bool", "value": false}],
        "states": [{"name": "Buzz", "actions": [{"class": "AndroidVibrateAdvance",
                      "params": {"milliseconds": 500, "notAndroid": {"var": "notAndroid"}}}]}]}]}],
      "expect": [{"object": "Phone", "machine": "Main", "state": "Buzz"},
                 {"object": "Phone", "variable": "notAndroid", "equals": true}],
      "test": {"frames": 2}})");
    // On Android the state stays; without the class path the bridge finds no player class.
    EXPECT_EQ(run("test vibrate.json --platform android --java-classpath " KORVEX_JAVA_CLASSES).status, 0);
    // The same command without the class path, so the failure can come from nothing else. The
    // exception counts as a failed scene (1), not as bad input (2).
    const auto missing = run("test vibrate.json --platform android");
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_NE(missing.out.find("unhandled exception"), std::string::npos) << missing.out;
}

TEST_F(TestCommand, AFailingExpectationNamesSceneEntryLineFrameAndBothValues) {
    write("s.json", scene(R"({"object": "Hero", "variable": "score", "equals": 3},
    {"frame": 2, "object": "Hero", "variable": "speed", "near": 2.0, "tolerance": 0.1},
    {"frame": 9, "object": "Hero", "state": "Done"})"));
    const auto r = run("test s.json");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("FAIL s.json ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    s.json:11: /expect/1: at frame 2, \"Hero\".Main variable \"speed\": expected near 2.0 "
                         "(within 0.1), got 2.5\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("    s.json:12: /expect/2: at frame 9, \"Hero\".Main state: the run ended after 5 frames, before that "
                   "frame\n"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("/expect/0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n0 passed, 1 failed\n"), std::string::npos) << r.out;
}

TEST_F(TestCommand, ExpectationsAreCheckedWhenTheSceneLoads) {
    // Six entries give seven messages, since the fourth has two mistakes, its frame and its state,
    // and both are reported. One error does not hide the later ones.
    write("s.json", scene(R"({"object": "Hero", "variable": "scroe", "equals": 3},
    {"object": "Heroo", "state": "Done"},
    {"object": "Hero", "variable": "score", "equals": "three"},
    {"object": "Hero", "state": "Dnoe", "frame": -1},
    {"log": "(", "never": true},
    {"object": "Hero", "variable": "score", "state": "Done"})"));
    // The mistakes are reported by validating alone, with no need for `korvex test`.
    const auto r = run("validate s.json");
    EXPECT_EQ(r.status, 2);
    for (const char* line : {
             "s.json:10: /expect/0/variable: no variable \"scroe\" in machine \"Main\"; did you mean \"score\"?",
             "s.json:11: /expect/1/object: no object \"Heroo\" in the scene; did you mean \"Hero\"?",
             "s.json:12: /expect/2/equals: expected an int, got a string",
             "s.json:13: /expect/3/frame: expected a frame number (an int from 0 to 281474976710656), got -1",
             "s.json:13: /expect/3/state: no state \"Dnoe\" in machine \"Main\"; did you mean \"Done\"?",
             "s.json:14: /expect/4/log: pattern \"(\" is not a valid expression (missing closing parenthesis at offset 1)",
             "s.json:15: /expect/5: an expectation checks one thing; it has both \"variable\" and \"state\"",
         })
        EXPECT_NE(r.err.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.err;
}

// A component that logs as it is created (BoneSetter without a root) logs while the scene loads:
// the line is in the trace at frame 0 and the log entries see it.
TEST_F(TestCommand, LinesLoggedWhileTheSceneLoadsAreTracedAndSeenByTheExpectations) {
    const auto rootless = [](const std::string& expect) {
        return R"({"format": "korvex-scene", "version": 1,
          "objects": [{"name": "Body", "components": [{"class": "SkinnedMeshRenderer"},
                                                      {"class": "BoneSetter", "fields": {"boneNames": ["Hips"]}}]}],
          "test": {"frames": 2}, "expect": [)" +
               expect + "]}";
    };
    write("expected.json", rootless(R"({"log": "^Root object is not set!$", "level": "error", "frame": 0})"));
    write("never.json", rootless(R"({"log": ".", "level": "error", "never": true})"));
    struct Case {
        const char* args;
        int status;
        const char* out;  ///< in standard output
    };
    const Case cases[] = {
        {"test expected.json", 0, "1 passed, 0 failed"},
        {"test never.json", 1, "no error log line matching"},
        {"run never.json --check", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("got none"), std::string::npos) << r.out;
    }
    const auto traced = run("run expected.json --trace -");
    ASSERT_EQ(traced.status, 0) << traced.err;
    const auto first = nlohmann::json::parse(traced.out.substr(0, traced.out.find('\n')));
    EXPECT_EQ(first["frame"], 0);
    EXPECT_EQ(first["type"], "log");
    EXPECT_EQ(first["level"], "error");
    EXPECT_EQ(first["text"], "Root object is not set!");
    EXPECT_EQ(first["sender"], "Body");
}

TEST_F(TestCommand, ShardsCoverEverySceneExactlyOnce) {
    std::set<std::string> all;
    // Odd numbers go to suite/a and even ones to suite/b, 11 and 12 scenes. 23 divides evenly by
    // neither 3 nor 4, so the shards cannot all be the same size.
    for (int i = 0; i < 23; ++i) {
        const std::string name = "suite/" + std::string(i % 2 ? "a/" : "b/") + "s" + std::to_string(i) + ".json";
        std::filesystem::create_directories(dir_ / name.substr(0, name.rfind('/')));
        write(name, scene(""));
        all.insert(name);
    }
    for (int n : {1, 3, 4}) {
        // A multiset keeps repeats: a scene run by two shards would make the size 24 instead of
        // 23. A plain set would hide that.
        std::multiset<std::string> seen;
        // Shards are numbered from 1, so the last one is n/n.
        for (int k = 1; k <= n; ++k) {
            const auto r = run("test suite -j 4 --shard " + std::to_string(k) + "/" + std::to_string(n));
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            std::istringstream lines(r.out);
            // Takes the path out of a line such as "PASS suite/a/s1.json (...": it starts after
            // the 5 characters of "PASS " and ends before " (". Sets do not depend on the order in
            // which the 4 parallel jobs finish.
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("PASS ", 0) == 0) seen.insert(line.substr(5, line.find(" (") - 5));
        }
        EXPECT_EQ(seen.size(), all.size()) << n << " shards";
        // The size check above finds repeats; this one finds scenes that are missing or misnamed.
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), all) << n << " shards";
    }
    // The share follows the path below the folder given, so it is the same from another folder.
    const auto here = run("test suite --shard 2/3");
    const auto there = shell("cd suite && $K test . --shard 2/3");
    // The same scene is printed as suite/a/s1.json from one folder and ./a/s1.json from the other.
    // Cutting the prefix leaves a/s1.json in both, so the sets can be compared.
    auto names = [](const std::string& out, const std::string& prefix) {
        std::set<std::string> s;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("PASS ", 0) == 0) s.insert(line.substr(5 + prefix.size(), line.find(" (") - 5 - prefix.size()));
        return s;
    };
    EXPECT_EQ(names(here.out, "suite/"), names(there.out, "./"));
}

TEST_F(TestCommand, JUnitReportMatchesItsSchema) {
    write("pass.json", scene(R"({"object": "Hero", "variable": "score", "equals": 3})"));
    write("fail.json",
          scene(R"({"object": "Hero", "variable": "score", "equals": 4})", "error", "<b>bad</b> & \\\"worse\\\""));
    write("broken.json", "{");
    write("net.json", R"({"format": "korvex-scene", "version": 1, "test": {"requires": ["network"]}})");
    const auto r = run("test pass.json fail.json broken.json net.json --junit report.xml --json report.json");
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    const std::string xsd = std::string(KORVEX_SOURCE_DIR) + "/tests/cli/schemas/junit.xsd";
    const auto lint = shell("xmllint --noout --schema '" + xsd + "' report.xml");
    EXPECT_EQ(lint.status, 0) << lint.err << read_file(dir_ / "report.xml");
    const std::string xml = read_file(dir_ / "report.xml");
    EXPECT_NE(xml.find("tests=\"4\" failures=\"1\" errors=\"1\" skipped=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("bad &amp; &quot;worse&quot;"), std::string::npos) << xml;
    const auto report = nlohmann::json::parse(read_file(dir_ / "report.json"));
    EXPECT_EQ(report["passed"], 1);
    EXPECT_EQ(report["failed"], 2);
    EXPECT_EQ(report["skipped"], 1);
    EXPECT_EQ(report["scenes"][1]["outcome"], "failed");
    EXPECT_EQ(report["scenes"][1]["run"]["expectations"][0]["got"], "3");
}

TEST_F(TestCommand, JUnitStaysValidXmlWhateverCharactersTheTextsHold) {
    // U+FFFE and U+FFFF are well-formed UTF-8 that XML 1.0 does not allow, as are C0 controls; in a
    // log line, a message and a file name.
    write("odd\xEF\xBF\xBF\xEF\xBF\xBE.json", scene(R"({"object": "Hero", "variable": "score", "equals": 4})", "error",
                                                    "a \\uFFFE b \\uFFFF c \\u0001 d \\u000d e \\u007f f \\u0085"));
    const auto r = run("test . --junit report.xml");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::string xsd = std::string(KORVEX_SOURCE_DIR) + "/tests/cli/schemas/junit.xsd";
    const auto lint = shell("xmllint --noout --schema '" + xsd + "' report.xml");
    EXPECT_EQ(lint.status, 0) << lint.err << read_file(dir_ / "report.xml");
    const std::string xml = read_file(dir_ / "report.xml");
    EXPECT_NE(xml.find("name=\"./odd\\uffff\\ufffe.json\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("a \\ufffe b \\uffff c \\x01 d \\x0d e \\x7f f \\u0085"), std::string::npos) << xml;
}

TEST_F(TestCommand, ScenesThatAreNotRegularFilesFailInTheirRun) {
    // A pipe that nobody writes: the runner does not read it itself (it would wait before any
    // --timeout applies); its run waits, and is stopped by --timeout. A device holds no scene.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
    const auto fifo = shell("timeout 60 $K test fifo.json --timeout 1");
    EXPECT_EQ(fifo.status, 1) << fifo.out << fifo.err;
    EXPECT_NE(fifo.out.find("FAIL fifo.json ("), std::string::npos) << fifo.out;
    EXPECT_NE(fifo.out.find("    timed out after 1 s (--timeout)\n"), std::string::npos) << fifo.out;
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        const auto r = run(std::string("run ") + device);
        EXPECT_EQ(r.status, 2) << device;
        EXPECT_EQ(r.err, std::string(device) + ": is a device, not a scene file\n");
    }
}

TEST_F(TestCommand, AFolderSearchNamesTheSubfolderItCannotReadAndTheLinksItSkips) {
    std::filesystem::create_directories(dir_ / "suite/deep/locked");
    write("suite/a.json", scene(""));
    write("suite/deep/locked/b.json", scene(""));
    std::filesystem::create_symlink("gone.json", dir_ / "suite/deep/broken.json");
    const auto listed = run("test suite --list");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "suite/a.json\nsuite/deep/locked/b.json\n");
    EXPECT_EQ(listed.err,
              "korvex test: skipped \"suite/deep/broken.json\", a link to \"gone.json\", which does not exist\n");
    // The whole suite is refused: a run that left out a folder's scenes would pass without them.
    std::filesystem::permissions(dir_ / "suite/deep/locked", std::filesystem::perms::none);
    const std::string as_user = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const auto locked = shell(as_user + "$K test suite");
    std::filesystem::permissions(dir_ / "suite/deep/locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(locked.status, 2) << locked.out << locked.err;
    EXPECT_NE(locked.err.find("korvex test: cannot read the folder \"suite/deep/locked\": Permission denied\n"),
              std::string::npos)
        << locked.err;
}

TEST_F(TestCommand, ScenesRunInProcessesOfTheirOwn) {
    // Each run starts from fresh class-wide state; a crash or hang of one scene is its own failure.
    write("a.json", scene(R"({"object": "Hero", "variable": "score", "equals": 3})"));
    // Three arguments and two spellings, but one file.
    const auto r = run("test a.json a.json ./a.json -j 2");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n1 passed, 0 failed\n"), std::string::npos) << r.out;  // one file runs once
}

TEST_F(TestCommand, ASignalledRunnerLeavesNoSceneProcessesBehind) {
    std::string spin = scene("");
    spin.replace(spin.find(R"("frames": 5)"), 11, R"("frames": 100000000)");
    struct Case {
        std::string command;
        std::string signal;
        int status;  // the shell's 128 + the signal
    };
    const std::vector<Case> cases = {
        {"test -j 2", "TERM", 143},
        {"test -j 2", "INT", 130},
        {"test -j 2", "KILL", 137},
        {"report -o page.html", "TERM", 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.signal);
        write("a.json", spin);
        write("b.json", spin);
        // A shell's background job ignores SIGINT unless told otherwise. The runner's children are
        // found by its id; they are looked for until they are gone (or
        // are zombies) for at most 20 s, and any left over are killed by their ids.
        const auto r =
            shell("env --default-signal=INT $K " + c.command +
                  " a.json b.json --timeout 0 >/dev/null 2>&1 & runner=$!; "
                  "for i in $(seq 1000); do kids=$(cat /proc/$runner/task/*/children 2>/dev/null); "
                  "[ $(echo $kids | wc -w) -ge 2 ] && break; sleep 0.02; done; "
                  "kill -" +
                  c.signal +
                  " $runner; wait $runner; echo \"status $?\"; "
                  "for i in $(seq 1000); do left=; for k in $kids; do "
                  "[ -e /proc/$k ] && [ \"$(cut -d' ' -f3 /proc/$k/stat)\" != Z ] && left=\"$left $k\"; done; "
                  "[ -z \"$left\" ] && break; sleep 0.02; done; echo \"children $(echo $kids | wc -w) left:$left\"; "
                  "[ -n \"$left\" ] && kill -KILL $left; true");
        EXPECT_NE(r.out.find("status " + std::to_string(c.status) + "\n"), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.out.find("children 0 "), std::string::npos) << r.out << r.err;
        EXPECT_NE(r.out.find("left:\n"), std::string::npos) << r.out << r.err;
    }
}

}  // namespace
