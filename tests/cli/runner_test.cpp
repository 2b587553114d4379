// Runs the korvex binary as a user would and checks exit statuses, messages and determinism.

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_support.h"

namespace {

using korvex::test::read_file;
using Result = korvex::test::CliResult;
namespace fs = std::filesystem;

// Runs the command on small scenes written into the test's directory and judges it from outside,
// by exit status, the two output streams and the files it leaves. The tests share one scale of
// statuses: 0 for a finished run, 1 for a run that threw or an output that could not be written in
// full, 2 for input or flags that were refused. Most tests are tables of arguments, a status and a
// piece of the expected message. The rest compare traces, dumps and preference files, where exact
// bytes or file names matter.
class Runner : public korvex::test::CliTest {};

// The variable starts at 0 and the action sets 5, so a dump showing 5 proves the state ran and was
// not just loaded.
constexpr const char* kCleanScene = R"({
  "format": "korvex-scene", "version": 1,
  "objects": [{"name": "Counter", "machines": [{"name": "Main",
    "variables": [{"name": "n", "type": "int", "value": 0}],
    "states": [{"name": "Set", "actions": [{"class": "SetIntValue", "params": {"intVariable": {"var": "n"}, "intValue": 5}}]}]}]}]
})";

// A host failure in a hook: resizing an array to a negative size, from a variable (a negative
// constant is a load error).
constexpr const char* kThrowingScene = R"({
  "format": "korvex-scene", "version": 1,
  "objects": [{"name": "Broken", "machines": [{"name": "Main",
    "variables": [{"name": "items", "type": "int[]", "value": [1, 2]}, {"name": "size", "type": "int", "value": -1}],
    "states": [{"name": "Shrink", "actions": [{"class": "ResizeArray", "params": {"array": {"var": "items"},
                                                                               "newSize": {"var": "size"}}}]}]}]}]
})";

// A vibration on entry; the not-Android branch leads to "Desktop".
constexpr const char* kVibrateScene = R"({
  "format": "korvex-scene", "version": 1,
  "objects": [{"name": "Phone", "machines": [{"name": "Main", "events": ["NOT_ANDROID"],
    "variables": [{"name": "notAndroid", "type": "bool", "value": false}],
    "states": [{"name": "Buzz", "actions": [{"class": "AndroidVibrateAdvance", "params": {"milliseconds": 500,
                  "notAndroid": {"var": "notAndroid"}, "notAndroidEvent": "NOT_ANDROID"}}],
                "transitions": [{"event": "NOT_ANDROID", "to": "Desktop"}]},
               {"name": "Desktop"}]}]}]
})";

TEST_F(Runner, ThePlatformFlagSelectsTheAndroidBranchAgainstTheClassPath) {
    write("vibrate.json", kVibrateScene);
    const std::string classes = KORVEX_JAVA_CLASSES;
    struct Case {
        std::string args;
        int status;
        std::vector<std::string> fragments;  // of the dump, or of standard error for a failure
    };
    const std::vector<Case> cases = {
        {"--platform android --java-classpath " + classes,
         0,
         {R"("name": "android",)", R"("sleep_timeout": -1)", R"("state": "Buzz")", R"("notAndroid": true)"}},
        {"--platform desktop --java-classpath " + classes,
         0,
         {R"("name": "desktop",)", R"("sleep_timeout": -1)", R"("state": "Desktop")", R"("notAndroid": true)"}},
        {"--platform android",
         1,
         {"unhandled exception in enter hook of [Phone.Main] state \"Buzz\", action 0 AndroidVibrateAdvance: Java "
          "class com/korvex/player/KorvexPlayer not found (java.lang.NoClassDefFoundError: "
          "com/korvex/player/KorvexPlayer)"}},
        {"--platform ios", 2, {"--platform"}},
        {"--platform android --java-classpath " + classes + ":missing.jar",
         2,
         {"--java-classpath names no folder or jar \"missing.jar\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run("run vibrate.json --frames 2 --dump - " + c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const std::string& f : c.fragments) EXPECT_NE((c.status == 0 ? r.out : r.err).find(f), std::string::npos) << f;
    }
}

TEST_F(Runner, TheJavaVmLoadsNoClassFromTheWorkingFolder) {
    // The stand-in player class, planted where the runner is started: a VM on Java's default class
    // path would load it, and the Android branch would then pass.
    fs::copy(KORVEX_JAVA_CLASSES, dir_, fs::copy_options::recursive);
    write("vibrate.json", R"({"format": "korvex-scene", "version": 1, "settings": {"platform": "android"},
      "objects": [{"name": "Phone", "machines": [{"name": "Main", "states": [{"name": "Buzz",
        "actions": [{"class": "AndroidVibrateAdvance", "params": {"milliseconds": 500}}]}]}]}],
      "expect": [{"object": "Phone", "machine": "Main", "state": "Buzz"}], "test": {"frames": 2}})");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.jar").c_str(), 0600), 0);
    struct Case {
        std::string args;
        int status;
        std::string fragment;  // of standard output and error
    };
    const std::vector<Case> cases = {
        {"run vibrate.json --frames 2", 1, "Java class com/korvex/player/KorvexPlayer not found"},
        {"test vibrate.json", 1, "vibrate.json: the run logged 1 unhandled exception"},
        {"run vibrate.json --frames 2 --java-classpath .", 0, ""},  // only when the command line names it
        {"run vibrate.json --java-classpath pipe.jar", 2,
         "--java-classpath names \"pipe.jar\", which is neither a folder nor a file such as a jar"},
        {"run vibrate.json --java-classpath /dev/zero", 2, "neither a folder nor a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.fragment), std::string::npos) << r.out << r.err;
    }
}

TEST_F(Runner, ExitStatuses) {
    write("clean.json", kCleanScene);
    write("throwing.json", kThrowingScene);
    write("malformed.json", "{\"format\": \"korvex-scene\",\n \"version\": 1,,}");
    write("unknown.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "machines": [{"name": "M",
      "states": [{"name": "S", "actions": [{"class": "SetIntVlaue"}]}]}]}]})");
    struct Case {
        std::string args;
        int status;
        std::string stderr_fragment;
    };
    const Case cases[] = {
        {"run clean.json --frames 3", 0, ""},
        {"run throwing.json --frames 3", 1, "unhandled exception in enter hook of [Broken.Main] state \"Shrink\""},
        {"run malformed.json", 2, "malformed.json:2:"},
        {"run unknown.json", 2, "did you mean \"SetIntValue\""},
        {"run missing.json", 2, "missing.json"},
        {"validate malformed.json", 2, "malformed.json:2:"},
        {"validate clean.json", 0, ""},
        {"run clean.json --dt 0", 2, "--dt"},
        {"run clean.json --frames 3 --seconds 1", 2, "excludes"},
        {"run clean.json --frames 1 --screen 1280x720", 0, ""},
        {"run clean.json --frames 1 --dump /dev/full", 1, "the dump was not written in full to \"/dev/full\""},
        {"run clean.json --frames 1 --trace /dev/full", 1, "the trace was not written in full to \"/dev/full\""},
        {"run clean.json --screen 0x720", 2, "--screen must be WIDTHxHEIGHT"},
        {"run clean.json --screen 1280x16385", 2, "from 1 to 16384"},
        {"run clean.json --screen 1280*720", 2, "--screen"},
        {"run clean.json --screen 99999999999999999999x1", 2, "--screen"},
        {"run clean.json --dump - --trace -", 2,
         "only one of --dump, --trace, --report and --report-data can write to standard output"},
        {"run clean.json --dump out.json --trace ./out.json", 2, "--dump and --trace name the same file \"out.json\""},
        {"run clean.json --trace t.json --report sub/../t.json", 2, "--trace and --report name the same file"},
        {"run clean.json --frames 1 --dump /dev/null --trace /dev/null", 0, ""},
        {"run", 2, "FILE"},
        {"frobnicate", 2, ""},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.stderr_fragment), std::string::npos) << c.args << "\nstderr: " << r.err;
    }
}

// Each number is checked as the type the run uses it in: --dt as a float step, --frames as a count.
TEST_F(Runner, TraceRecordsInputAsItAppliesAndLogLinesCarryFrames) {
    // The steps last 1/60 s, so a wait of 0.04 s ends in frame 3, at 0.05 s, and the log line
    // falls in the same frame as the loss of focus. Two input entries carry two changes each, to
    // show that the trace splits them into separate lines.
    write("input.json", R"({"format": "korvex-scene", "version": 1, "settings": {"buttons": ["Fire1"]},
      "objects": [{"name": "Pad", "children": [{"name": "Stick", "machines": [{"name": "Main",
        "states": [{"name": "Wait", "actions": [{"class": "Wait", "params": {"time": 0.04}}],
                    "transitions": [{"event": "FINISHED", "to": "Say"}]},
                   {"name": "Say", "actions": [{"class": "WriteLog", "params": {"text": "<b>go</b>", "level": "error"}}]}]}]}]}],
      "input": [{"frame": 1, "mouse": [10, 20], "press": "Fire1"}, {"frame": 2, "release": "Fire1", "pause": true},
                {"frame": 3, "focus": false}, {"frame": 4, "quit": true}]})");
    const Result r = run("run input.json --frames 10 --log-frames --trace trace.jsonl");
    EXPECT_EQ(r.status, 0) << r.err;
    // Off a terminal the rich-text tags are stripped; the frame comes first.
    EXPECT_EQ(r.err, "[frame 3] error: [Pad/Stick.Main] Say / WriteLog: go\n");
    std::vector<std::string> inputs;
    std::istringstream lines(read_file(dir_ / "trace.jsonl"));
    // Lines are picked by searching the raw text, not by parsing, so that the comparison below
    // also covers key order and number format. A change in spacing after the colons would leave
    // the list empty.
    for (std::string line; std::getline(lines, line);)
        if (line.find(R"("type":"input")") != std::string::npos || line.find(R"("type":"log")") != std::string::npos)
            inputs.push_back(line);
    // The expected lines fix several rules: the mouse position gains a third coordinate of 0.0,
    // input comes before the log line of its frame, and the trace keeps the rich-text tags that
    // standard error drops.
    const std::vector<std::string> want = {
        R"({"frame":1,"time":0.016667,"type":"input","mouse":[10.0,20.0,0.0]})",
        R"({"frame":1,"time":0.016667,"type":"input","press":"Fire1"})",
        R"({"frame":2,"time":0.033333,"type":"input","release":"Fire1"})",
        R"({"frame":2,"time":0.033333,"type":"input","pause":true})",
        R"({"frame":3,"time":0.05,"type":"input","focus":false})",
        R"({"frame":3,"time":0.05,"type":"log","level":"error","text":"[Pad/Stick.Main] Say / WriteLog: <b>go</b>","sender":"Pad/Stick"})",
        R"({"frame":4,"time":0.066667,"type":"input","quit":true})",
    };
    EXPECT_EQ(inputs, want);
}

TEST_F(Runner, NumericFlagsHaveSaneRanges) {
    write("clean.json", kCleanScene);
    write("huge_step.json", R"({"format": "korvex-scene", "version": 1, "settings": {"delta_time": 3e38}})");
    struct Case {
        std::string args;
        int status;
        std::string stderr_fragment;
    };
    const std::string frames = "--frames must be a whole number from 0 to 100000000, got ";
    const std::string dt = "--dt must be from 0.0001 to 10 seconds, got ";
    const Case cases[] = {
        {"--frames 99999999999999999999999", 2, frames + "\"99999999999999999999999\""},
        {"--frames 100000001", 2, frames + "\"100000001\""},
        {"--frames -1", 2, frames + "\"-1\""},
        {"--frames 2.5", 2, frames + "\"2.5\""},
        {"--frames ''", 2, frames + "\"\""},
        {"--dt 1e-300 --seconds 1", 2, dt + "\"1e-300\""},  // 0 in single precision
        {"--dt 1e-40 --seconds 1e-30", 2, dt + "\"1e-40\""},
        {"--dt nan", 2, dt + "\"nan\""},
        {"--dt 11", 2, dt + "\"11\""},
        {"--seconds -1", 2, "--seconds must be from 0 to 10000000, got \"-1\""},
        {"--seconds inf", 2, "--seconds must be from 0 to 10000000, got \"inf\""},
        {"--seconds 1e7 --dt 0.0001", 2, "frames; a run plays at most 100000000"},
        {"--max-memory 1M", 2, "--max-memory: must be at least 64 MiB, got 1 MiB"},
        {"--max-memory 4X", 2, "--max-memory: must be a size such as 2G, 512M or a count of bytes, got \"4X\""},
        {"--max-memory 64MiB --frames 1", 0, ""},
        {"--frames 0", 0, ""},
        {"--dt 10 --frames 2", 0, ""},
        {"--dt 0.0001 --seconds 0.001", 0, ""},
    };
    for (const Case& c : cases) {
        const Result r = run("run clean.json " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.stderr_fragment), std::string::npos) << c.args << "\nstderr: " << r.err;
        EXPECT_LT(r.err.size(), 200u) << c.args << "\nstderr: " << r.err;
    }
    // A scene's own step is checked by the loader, with its place in the file.
    const Result r = run("run huge_step.json --frames 1");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("huge_step.json:1: /settings/delta_time: expected seconds from 0.0001 to 10"), std::string::npos)
        << r.err;
}

// Outside text in the runner's messages is short and cannot steer the terminal.
TEST_F(Runner, MessagesShowOutsideTextShortAndEscaped) {
    const std::string key = R"(\u001b]0;title\u0007)" + std::string(1 << 20, 'k');  // 1048586 bytes read
    write("long_key.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A", ")" + key + R"(": 1}]})");
    write("noisy.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "N", "machines": [{"name": "M",
      "states": [{"name": "S", "actions": [{"class": "WriteLog", "params": {"text": "\u001b[2J\u009b31mALL TESTS PASSED"}}]}]}]}]})");
    for (const char* args :
         {"validate long_key.json", "run long_key.json", "run noisy.json --frames 1",
          "run noisy.json --frames 1 --dump '/nonexistent/\x1b[2J'", "validate 'x\x1b]0;t.json'", "actions 'Set\x1b[2J'"}) {
        const Result r = run(args);
        EXPECT_LT(r.err.size(), 400u) << args;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << args << "\n" << r.err;
        EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos) << args << "\n" << r.err;
    }
    EXPECT_NE(run("validate long_key.json").err.find("(1048586 bytes)"), std::string::npos);
    EXPECT_NE(run("run noisy.json --frames 1").err.find("\\x1b[2J\\u009b31mALL TESTS PASSED"), std::string::npos);
}

TEST_F(Runner, HelpEverywhereExitsCleanly) {
    for (const char* args : {"--help", "run --help", "validate --help", "actions --help"}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << args;
        // Help that was asked for belongs on standard output, so it can be piped.
        EXPECT_NE(r.out.find("Usage"), std::string::npos) << args << "\n" << r.out;
    }
}

TEST_F(Runner, DumpHoldsFinalValues) {
    write("clean.json", kCleanScene);
    const Result r = run("run clean.json --frames 2 --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    // The text searched for includes the space after the colon, so it depends on the dump's
    // layout.
    EXPECT_NE(r.out.find("\"n\": 5"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"frame\": 2"), std::string::npos) << r.out;
}

// docs/actions.md is generated from every registered class; this keeps it current.
TEST_F(Runner, ActionCatalogPageIsCurrent) {
    const Result r = run("actions --markdown");
    ASSERT_EQ(r.status, 0) << r.err;
    // A plain comparison instead of EXPECT_EQ, so a failure prints the advice below and not two
    // whole pages.
    EXPECT_TRUE(r.out == read_file(std::string(KORVEX_SOURCE_DIR) + "/docs/actions.md"))
        << "docs/actions.md is stale: run  korvex actions --markdown > docs/actions.md";
}

TEST_F(Runner, ExampleRunsAreIdentical) {
    const std::string example = std::string(KORVEX_SOURCE_DIR) + "/examples/hello.json";
    // Both runs use the same arguments and so write to the same two files.
    const std::string args = "run '" + example + "' --frames 400 --dump dump.json --trace trace.jsonl";
    const Result first = run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    // Must be read before the second run, which overwrites them; otherwise its files would be
    // compared with themselves.
    const std::string dump1 = read_file(dir_ / "dump.json"), trace1 = read_file(dir_ / "trace.jsonl");
    const Result second = run(args);
    ASSERT_EQ(second.status, 0) << second.err;
    // Two empty traces would be equal and prove nothing.
    EXPECT_FALSE(trace1.empty());
    EXPECT_EQ(dump1, read_file(dir_ / "dump.json"));
    EXPECT_EQ(trace1, read_file(dir_ / "trace.jsonl"));
    // Searches the whole trace, so a name containing "wall" that reaches the trace from the
    // example would fail here as well.
    EXPECT_EQ(trace1.find("wall"), std::string::npos);
    // A change in frame order or event rules shows here first.
    const std::string golden = read_file(std::string(KORVEX_SOURCE_DIR) + "/tests/cli/golden/hello_dump.json");
    // Byte for byte, so the stored dump must come from a run of the same 400 frames.
    EXPECT_EQ(dump1, golden) << "the example's dump changed; if that is intended, regenerate with:\n  korvex run "
                                "examples/hello.json --frames 400 --dump tests/cli/golden/hello_dump.json";
}

// Writes one value into each preference store and saves.
constexpr const char* kPrefsScene = R"({
  "format": "korvex-scene", "version": 1,
  "objects": [{"name": "Game", "machines": [{"name": "Main",
    "states": [{"name": "Save", "actions": [
      {"class": "SetPreference", "params": {"key": "runs", "intValue": 1}},
      {"class": "SetPreference", "params": {"key": "coins", "store": "checked", "intValue": 2}},
      {"class": "SavePreferences"}]}]}]}]
})";

TEST_F(Runner, PrefsFilesAreWritableFilesOrMemory) {
    write("prefs.json", kPrefsScene);
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_)) found.insert(e.path().filename().string());
        for (const char* ours : {"prefs.json", "stdin.txt", "stdout.txt", "stderr.txt"}) found.erase(ours);
        return found;
    };

    // In memory: both stores, and no file of either name.
    Result r = run("run prefs.json --frames 1 --prefs :memory:");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(), std::set<std::string>{});
    r = run("run prefs.json --frames 1 --prefs ''");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("needs a file name"), std::string::npos) << r.err;

    // A name is a path, never an SQLite URI with parameters.
    r = run("run prefs.json --frames 1 --prefs 'file:p.db?mode=memory'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(), (std::set<std::string>{"file:p.db?mode=memory", "file:p.db?mode=memory.checked"}));
    for (const std::string& name : names()) fs::remove(dir_ / name);

    // A read-only file is refused before the scene runs, and nothing is left beside it. The run is
    // unprivileged, since root may write any file.
    ASSERT_EQ(run("run prefs.json --frames 1 --prefs p.db").status, 0);
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(dir_ / "p.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string as_user = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    r = shell(as_user + "\"$K\" run prefs.json --frames 1 --prefs p.db");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("preference store \"p.db\": cannot write the file: Permission denied"), std::string::npos) << r.err;
    EXPECT_EQ(names(), (std::set<std::string>{"p.db", "p.db.checked"}));
}

}  // namespace
