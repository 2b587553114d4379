// The files every command writes: never over an input or another output, replaced only once whole
// (a full disk or a killed run leaves the file of the run before), and a write that fails is an
// exit status of 1 with a message.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli_support.h"

namespace {

using korvex::test::CliResult;
using korvex::test::read_file;
namespace fs = std::filesystem;

class OutputFiles : public korvex::test::CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // A scene with machines and a camera, so that every command has something to write.
        fs::copy_file(std::string(KORVEX_SOURCE_DIR) + "/examples/spatial.json", dir_ / "s.json");
        write("raw.bin", std::string(5000, 'k'));
    }
};

TEST_F(OutputFiles, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
    const std::string scene = read_file(dir_ / "s.json");
    write("t.jsonl", "");
    write("r.json", "{}");
    ASSERT_EQ(shell("ln -s s.json link.json && ln s.json hard.json && mkdir suite && cp s.json suite/a.json && "
                    "$K lzf compress raw.bin raw.lzf")
                  .status,
              0);
    const std::string suite = read_file(dir_ / "suite/a.json"), trace = read_file(dir_ / "t.jsonl"),
                      raw = read_file(dir_ / "raw.bin"), lzf = read_file(dir_ / "raw.lzf");
    struct Case {
        std::string args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"run s.json --dump s.json", "--dump names the scene \"s.json\""},
        {"run s.json --trace ./s.json", "--trace names the scene \"s.json\""},
        {"run s.json --report link.json", "--report names the scene"},
        {"run s.json --report-data hard.json", "--report-data names the scene"},
        {"run s.json --prefs s.json", "--prefs names the scene"},
        {"run - --dump stdin.txt", "--dump names the scene \"(standard input)\""},
        {"run s.json --dump out.json --trace ./out.json", "--dump and --trace name the same file \"out.json\""},
        {"run s.json --dump raw.bin --report-data ./raw.bin", "--dump and --report-data name the same file"},
        {"test s.json --junit s.json", "--junit names the scene"},
        {"test suite --json suite/a.json", "--json names the scene \"suite/a.json\""},
        {"test s.json --html link.json", "--html names the scene"},
        {"test s.json --junit r.xml --json ./r.xml", "--junit and --json name the same file"},
        {"report s.json -o ./hard.json", "--output names the scene"},
        {"diagram s.json -o s.json", "--output names the scene"},
        {"diagram s.json --trace t.jsonl -o ./t.jsonl", "--output names the trace"},
        {"snapshot s.json --frame 1 -o link.json", "--output names the scene"},
        {"merge r.json --json ./r.json", "--json names the result \"r.json\""},
        {"lzf compress raw.bin raw.bin", "OUT names IN \"raw.bin\""},
        {"lzf decompress raw.lzf ./raw.lzf", "OUT names IN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = run(c.args, scene);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(read_file(dir_ / "s.json"), scene);
        EXPECT_EQ(read_file(dir_ / "suite/a.json"), suite);
        EXPECT_EQ(read_file(dir_ / "t.jsonl"), trace);
        EXPECT_EQ(read_file(dir_ / "raw.bin"), raw);
        EXPECT_EQ(read_file(dir_ / "raw.lzf"), lzf);
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.json"));
    // Devices take any number of writers.
    EXPECT_EQ(run("run s.json --frames 1 --dump /dev/null --trace /dev/null --report /dev/null").status, 0);
}

TEST_F(OutputFiles, AnOutputNamedThroughADescriptorIsWrittenWhereItStands) {
    // Appended to as the shell opened it, not replaced by a new file nor truncated.
    write("log.txt", "before\n");
    const CliResult r = shell(
        "$K run s.json --frames 1 --report /dev/stdout >>log.txt && "
        "$K run s.json --frames 1 --report /dev/fd/3 3>>log.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = read_file(dir_ / "log.txt");
    EXPECT_EQ(log.rfind("before\n{", 0), 0u) << log;
    EXPECT_NE(log.find("}\n{"), std::string::npos) << log;  // the second report after the first
}

TEST_F(OutputFiles, AFullDiskLeavesTheFileOfTheRunBeforeAndFails) {
    const fs::path full = dir_ / "full";
    fs::create_directories(full);
    if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); needs root or CAP_SYS_ADMIN";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{full};
    const std::vector<std::string> names = {"dump.json",   "trace.jsonl",  "report.json", "data.json",
                                            "junit.xml",   "results.json", "page.html",   "report.html",
                                            "diagram.svg", "shot.png",     "raw.lzf",     "merged.xml"};
    for (const std::string& n : names) write("full/" + n, "old " + n);
    ASSERT_EQ(run("test s.json --json share.json").status, 0);
    // The rest of the disk filled: the old files stay, and nothing more fits.
    shell("dd if=/dev/zero of=full/filler bs=4k 2>/dev/null; true");
    struct Case {
        std::string args;
        std::vector<std::string> outputs;
    };
    const std::vector<Case> cases = {
        {"run s.json --frames 2 --dump full/dump.json --trace full/trace.jsonl --report full/report.json "
         "--report-data full/data.json",
         {"dump.json", "trace.jsonl", "report.json", "data.json"}},
        {"test s.json --junit full/junit.xml --json full/results.json --html full/page.html",
         {"junit.xml", "results.json", "page.html"}},
        {"report s.json -o full/report.html", {"report.html"}},
        {"diagram s.json --format svg -o full/diagram.svg", {"diagram.svg"}},
        {"snapshot s.json --frame 1 --size 64x36 -o full/shot.png", {"shot.png"}},
        {"lzf compress raw.bin full/raw.lzf", {"raw.lzf"}},
        {"merge share.json --junit full/merged.xml", {"merged.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        for (const std::string& n : c.outputs) {
            EXPECT_EQ(read_file(full / n), "old " + n);
            EXPECT_NE(r.err.find("full/" + n), std::string::npos) << n << "\n" << r.err;
        }
    }
    // Nothing is left beside them.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(full)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left.size(), names.size() + 1);
}

TEST_F(OutputFiles, AKilledRunLeavesTheFilesOfTheRunBefore) {
    for (const char* n : {"dump.json", "trace.jsonl", "report.json", "data.json"}) write(n, std::string("old ") + n);
    // Killed once its four outputs are open (unnamed files of the folder until they are whole).
    const CliResult r = shell(
        "$K run s.json --frames 100000000 --dump dump.json --trace trace.jsonl --report report.json --report-data data.json "
        ">/dev/null 2>&1 & pid=$!; for i in $(seq 1000); do "
        "[ $(ls -l /proc/$pid/fd 2>/dev/null | grep -c '(deleted)') -ge 4 ] && break; sleep 0.02; done; "
        "kill -KILL $pid; wait $pid; echo \"status $?\"");
    EXPECT_EQ(r.out, "status 137\n") << r.err;
    for (const char* n : {"dump.json", "trace.jsonl", "report.json", "data.json"})
        EXPECT_EQ(read_file(dir_ / n), std::string("old ") + n);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().front() == '.') left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    // A run that ends replaces them, keeping their permissions.
    fs::permissions(dir_ / "dump.json", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(run("run s.json --frames 1 --dump dump.json").status, 0);
    EXPECT_EQ(read_file(dir_ / "dump.json").rfind("{", 0), 0u);
    EXPECT_EQ(fs::status(dir_ / "dump.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(OutputFiles, AnOutputThatCannotBeWrittenFailsWithAMessage) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"run s.json --frames 1 --report /dev/full", "the report was not written in full to \"/dev/full\""},
        {"run s.json --frames 1 --report -", "the report was not written in full to \"-\": Broken pipe"},
        {"run s.json --frames 1 --dump -", "the dump was not written in full to \"-\": Broken pipe"},
        {"test s.json --junit /dev/full", "cannot write the JUnit report to \"/dev/full\": No space left on device"},
        {"test s.json --json -", "cannot write the JSON report to \"-\": Broken pipe"},
        {"test s.json --html /dev/full", "the page was not written in full to /dev/full"},
        {"report s.json -o -", "the page was not written in full to standard output: Broken pipe"},
        {"diagram s.json -o /dev/full", "the diagram was not written in full to \"/dev/full\""},
        {"snapshot s.json --frame 1 --size 64x36 -o -", "the picture was not written in full to standard output"},
        {"lzf compress raw.bin /dev/full", "cannot write \"/dev/full\": No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Standard output is a pipe whose reader has gone, with SIGPIPE ignored, as under many CI
        // runners: every write to it fails with EPIPE.
        const CliResult r =
            shell("trap '' PIPE; exec 3<>pipe; exec 4>pipe; exec 3<&-; $K " + c.args + " >&4 2>err.txt; echo \"status $?\"");
        EXPECT_EQ(r.out, "status 1\n") << read_file(dir_ / "err.txt");
        EXPECT_NE(read_file(dir_ / "err.txt").find(c.message), std::string::npos) << read_file(dir_ / "err.txt");
    }
}

}  // namespace
