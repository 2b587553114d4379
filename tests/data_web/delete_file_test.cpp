// DeleteFile on real files in a temporary folder, and the secure erase's pass pattern.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "korvex/data_web/delete_file.h"
#include "korvex/data_web/register_data_web.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

#include "data_web_support.h"
#include "common/as_unprivileged.h"

namespace korvex::test {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed when the statement ends. An
// existing file is truncated, and a size of 0 leaves an empty one.
void write_file(const fs::path& p, std::size_t size, char fill = 'x') {
    std::ofstream(p, std::ios::binary) << std::string(size, fill);
}

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string, just as
// an empty file does.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists one level only and in no fixed order, so the tests compare without order or expect a
// single name. The result is a snapshot, so a caller may rename entries while looping over it.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

/// Runs one DeleteFile in a fresh world: "Delete" goes to "Done" on done, "Failed" on failed.
/// An empty `path_json` leaves pathToFile unbound.
struct DeleteRun {
    // "-" if the machine has no active state; "Delete" if neither event has moved it.
    std::string state;
    std::vector<LogLine> lines;
};

DeleteRun run_delete(const std::string& path_json, bool secure, int loop) {
    const std::string path_param = path_json.empty() ? "" : R"("pathToFile": {"var": "path"}, )";
    World world(data_web_registry());
    auto log = std::make_shared<CaptureSink>();
    world.log().add_sink(log);
    const std::string scene = R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Files", "machines": [{
        "name": "M",
        "variables": [{"name": "path", "type": "text", "value": )" +
                              (path_json.empty() ? "null" : path_json) + R"(}],
        "events": ["DONE", "FAIL"],
        "states": [
          {"name": "Delete", "actions": [{"class": "DeleteFile", "params": {
              )" + path_param +
                              R"("secureDelete": )" + (secure ? "true" : "false") + R"(,
              "loop": )" + std::to_string(loop) +
                              R"(, "done": "DONE", "failed": "FAIL"}}],
           "transitions": [{"event": "DONE", "to": "Done"}, {"event": "FAIL", "to": "Failed"}]},
          {"name": "Done"}, {"name": "Failed"}]}]}]})";
    const LoadResult loaded = load_scene_text(scene, "delete.json", world);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.errors.front().to_string());
    world.run(2);
    const StateMachine& m = *world.machines().at(0);
    return {m.active_state() ? m.active_state()->name() : "-", log->lines};
}

class DeleteFileTest : public testing::Test {
protected:
    DeleteFileTest() {
        std::string tmpl = (fs::temp_directory_path() / "korvex_delete_XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        // Traversable by the unprivileged user of the permission tests.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
    }
    ~DeleteFileTest() override {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    static std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

    fs::path dir_;
};

TEST_F(DeleteFileTest, ExistingFileIsDeletedPlainlyOrSecurelyAndDoneIsSent) {
    // The sizes cover an empty file, one shorter than 128 bytes, one of exactly 128 and one that
    // is no multiple of it, 128 being the block size the direct erase tests use. A loop of 0 or -1
    // must still delete the file.
    const struct {
        bool secure;
        int loop;
        std::size_t size;
    } cases[] = {{false, 2, 300}, {true, 2, 300}, {true, 0, 300}, {true, -1, 10}, {true, 1, 0}, {true, 3, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE("secure " + std::to_string(c.secure) + " loop " + std::to_string(c.loop) + " size " +
                     std::to_string(c.size));
        // The name can be reused because each run has to leave the folder empty.
        const fs::path file = dir_ / "save.dat";
        write_file(file, c.size);
        const DeleteRun run = run_delete(quoted(file), c.secure, c.loop);
        EXPECT_EQ(run.state, "Done");
        EXPECT_TRUE(names_in(dir_).empty()) << "nothing is left, not even under the random name";
        EXPECT_TRUE(run.lines.empty());
    }
}

// The pipe is a telling case: opening a FIFO for writing normally blocks while it has no reader,
// so an erase that opened first and checked the type later could hang here.
TEST_F(DeleteFileTest, NoRegularFileAtThePathSendsFailedAndChangesNothing) {
    fs::create_directory(dir_ / "folder");
    write_file(dir_ / "folder" / "inside", 5);
    ::mkfifo((dir_ / "pipe").c_str(), 0644);
    fs::create_symlink(dir_ / "missing", dir_ / "dangling");
    // "" leaves the parameter unbound: an unbound path is no file.
    for (const std::string& path : {quoted(dir_ / "missing"), quoted(dir_ / "folder"), quoted(dir_ / "pipe"),
                                    quoted(dir_ / "dangling"), std::string("\"\""), std::string("null"), std::string()}) {
        // The entries are made once for all the runs, since none of them may change the folder.
        for (const bool secure : {false, true}) {
            SCOPED_TRACE(path + (secure ? " secure" : " plain"));
            EXPECT_EQ(run_delete(path, secure, 2).state, "Failed");
        }
    }
    // The dangling link survives even a plain delete, whereas a link to a regular file can be
    // removed that way, as the next test shows.
    EXPECT_THAT(names_in(dir_), testing::UnorderedElementsAre("folder", "pipe", "dangling"));
    EXPECT_EQ(read_file(dir_ / "folder" / "inside"), "xxxxx");
}

TEST_F(DeleteFileTest, SecureDeleteRefusesLinksAndWritesNothingOutsideThePath) {
    // w/link.txt -> ../outside/precious.txt, and a file with a second name.
    fs::create_directories(dir_ / "w");
    fs::create_directories(dir_ / "outside");
    write_file(dir_ / "outside" / "precious.txt", 22, 'p');
    // A relative target is resolved from the folder of the link, not from the working directory.
    fs::create_symlink("../outside/precious.txt", dir_ / "w" / "link.txt");
    write_file(dir_ / "w" / "shared.dat", 300, 's');
    // Both names share one inode, so an overwrite through shared.dat would also show in
    // other-name.dat.
    fs::create_hard_link(dir_ / "w" / "shared.dat", dir_ / "outside" / "other-name.dat");

    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {dir_ / "w" / "link.txt", "is a symbolic link"},
        {dir_ / "w" / "shared.dat", "has 2 links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const DeleteRun run = run_delete(quoted(c.path), true, 2);
        EXPECT_EQ(run.state, "Failed");
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_EQ(run.lines[0].level, LogLevel::Error);
        EXPECT_THAT(run.lines[0].text, testing::HasSubstr("secure delete refused: " + quoted(c.path) + " " + c.reason));
        EXPECT_THAT(run.lines[0].text, testing::HasSubstr("nothing was written"));
    }
    EXPECT_THAT(names_in(dir_ / "w"), testing::UnorderedElementsAre("link.txt", "shared.dat"));
    // The contents are read through the outside names, where a write that followed the link or the
    // shared inode would appear.
    EXPECT_EQ(read_file(dir_ / "outside" / "precious.txt"), std::string(22, 'p'));
    EXPECT_EQ(read_file(dir_ / "outside" / "other-name.dat"), std::string(300, 's'));

    // A plain delete removes the name it is given, as unlink does: the link, not its target; one
    // name of a file with two.
    EXPECT_EQ(run_delete(quoted(dir_ / "w" / "link.txt"), false, 2).state, "Done");
    EXPECT_EQ(run_delete(quoted(dir_ / "w" / "shared.dat"), false, 2).state, "Done");
    EXPECT_TRUE(names_in(dir_ / "w").empty());
    EXPECT_EQ(read_file(dir_ / "outside" / "precious.txt"), std::string(22, 'p'));
    EXPECT_EQ(read_file(dir_ / "outside" / "other-name.dat"), std::string(300, 's'));
}

TEST_F(DeleteFileTest, APathSwappedDuringTheEraseIsNeitherRenamedNorDeleted) {
    using Step = DeleteFile::EraseStep;
    const fs::path file = dir_ / "big.dat";
    const std::string newcomer = "an unrelated file";
    const DeleteFile::RandomFill fill = [](std::span<unsigned char> b) { std::fill(b.begin(), b.end(), 0xA5); };

    // Half-way through (after the first pass) the file is moved aside and another takes its name.
    write_file(file, 300);
    auto outcome = DeleteFile::TwoPassFileErase(file, 128, fill, 2, [&](Step step, std::uint64_t) {
        if (step != Step::Random || fs::exists(dir_ / "big.moved")) return;
        fs::rename(file, dir_ / "big.moved");
        std::ofstream(file, std::ios::binary) << newcomer;
    });
    EXPECT_FALSE(outcome.erased);
    EXPECT_THAT(outcome.refusal, testing::HasSubstr(quoted(file) + " no longer names the file being erased"));
    EXPECT_THAT(names_in(dir_), testing::UnorderedElementsAre("big.dat", "big.moved"));
    EXPECT_EQ(read_file(file), newcomer);
    // Every pass still went to the file that was opened, wherever it went.
    EXPECT_EQ(read_file(dir_ / "big.moved"), std::string(384, '\0'));
    fs::remove(dir_ / "big.moved");

    // Swapped between the check and the rename: what the rename moved is the other file, which
    // goes back under the name, and nothing is deleted.
    write_file(file, 300);
    outcome = DeleteFile::TwoPassFileErase(file, 128, fill, 1, [&](Step step, std::uint64_t) {
        if (step != Step::Renamed) return;
        for (const std::string& name : names_in(dir_)) {
            fs::rename(dir_ / name, dir_ / "erased.moved");
            std::ofstream(dir_ / name, std::ios::binary) << newcomer;
        }
    });
    EXPECT_FALSE(outcome.erased);
    EXPECT_THAT(outcome.refusal, testing::HasSubstr("was replaced while it was renamed; the other file was moved back"));
    EXPECT_THAT(names_in(dir_), testing::UnorderedElementsAre("big.dat", "erased.moved"));
    EXPECT_EQ(read_file(file), newcomer);
    EXPECT_EQ(read_file(dir_ / "erased.moved"), std::string(384, '\0'));
}

TEST_F(DeleteFileTest, EveryPassOverwritesTheContentsFromTheStartInWholeBlocks) {
    const fs::path file = dir_ / "pattern.bin";
    write_file(file, 300);
    // A recognisable stand-in for the random bytes, so that the content after each pass shows.
    const DeleteFile::RandomFill fill = [](std::span<unsigned char> b) { std::fill(b.begin(), b.end(), 0xA5); };
    struct Seen {
        DeleteFile::EraseStep pass;
        std::uint64_t size;
        std::string content;
    };
    std::vector<Seen> seen;
    const auto outcome =
        DeleteFile::TwoPassFileErase(file, 128, fill, 2, [&](DeleteFile::EraseStep pass, std::uint64_t size) {
            if (pass != DeleteFile::EraseStep::Renamed) seen.push_back({pass, size, read_file(file)});
        });
    EXPECT_TRUE(outcome.erased) << outcome.refusal;
    const std::string zeros(384, '\0'), random(384, '\xA5');
    using P = DeleteFile::EraseStep;
    ASSERT_EQ(seen.size(), 4u);
    // The length rounded up to 128 is the most any pass writes: the file never grows past 384.
    const Seen expected[] = {
        {P::Random, 384, random}, {P::Zero, 384, zeros}, {P::Random, 384, random}, {P::Zero, 384, zeros}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(seen[i].pass, expected[i].pass);
        EXPECT_EQ(seen[i].size, expected[i].size);
        EXPECT_EQ(seen[i].content, expected[i].content);
    }
    EXPECT_TRUE(names_in(dir_).empty());
}

TEST_F(DeleteFileTest, TheFinalNameNeverReplacesAFileThatExists) {
    // The first name drawn is taken; the erase must draw another and leave the other file alone.
    int calls = 0;
    // Each call fills the whole buffer with its own number, 0, then 1, so the names drawn can be
    // foretold.
    const DeleteFile::RandomFill fill = [&](std::span<unsigned char> b) {
        std::fill(b.begin(), b.end(), static_cast<unsigned char>(calls++));
    };
    const std::string first = DeleteFile::random_file_name(fill);
    EXPECT_EQ(first, "aaaaaaaa.aaa");
    // Restarting the count makes the erase draw aaaaaaaa.aaa first, the name that is about to be
    // taken.
    calls = 0;
    write_file(dir_ / first, 7, 'k');
    write_file(dir_ / "victim", 200);
    EXPECT_TRUE(DeleteFile::TwoPassFileErase(dir_ / "victim", 128, fill, 0).erased);
    EXPECT_THAT(names_in(dir_), testing::ElementsAre(first));
    EXPECT_EQ(read_file(dir_ / first), "kkkkkkk");
    // One call for the name that was taken and one for the name that was free; with a loop of 0,
    // no random pass adds to the count.
    EXPECT_EQ(calls, 2);
}

TEST(DeleteFileName, RandomNamesHaveTheShapeAndDiffer) {
    const std::string a = DeleteFile::random_file_name(DeleteFile::fill_random);
    const std::string b = DeleteFile::random_file_name(DeleteFile::fill_random);
    EXPECT_THAT(a, testing::MatchesRegex("[a-z0-9]{8}\\.[a-z0-9]{3}"));
    // Eleven characters out of 36 give 36^11 names, so two equal ones by chance are next to
    // impossible.
    EXPECT_NE(a, b);
}

TEST_F(DeleteFileTest, FileSystemErrorsLeaveTheActionUnfinishedWithoutAnEvent) {
    const auto all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
    const auto read_exec = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    // A read-only file: the open fails, nothing is written.
    write_file(dir_ / "readonly", 300);
    fs::permissions(dir_ / "readonly", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A writable file in a read-only folder: the passes run, the rename fails, and the file stays
    // under its old name overwritten (one pass: 384 zero bytes).
    fs::create_directory(dir_ / "locked");
    write_file(dir_ / "locked" / "file", 300);
    fs::permissions(dir_ / "locked" / "file", all);
    write_file(dir_ / "locked" / "plain", 300);
    fs::permissions(dir_ / "locked", read_exec);

    const struct {
        fs::path file;
        bool secure;
        const char* operation;
        std::string content_after;
    } cases[] = {
        {dir_ / "readonly", true, "open for writing", std::string(300, 'x')},
        {dir_ / "locked" / "file", true, "rename", std::string(384, '\0')},
        {dir_ / "locked" / "plain", false, "remove", std::string(300, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::string report = as_unprivileged([&] {
            const DeleteRun run = run_delete(quoted(c.file), c.secure, 1);
            std::string r = run.state;
            for (const LogLine& l : run.lines) r += "\n" + std::string(to_string(l.level)) + ": " + l.text;
            return r;
        });
        EXPECT_THAT(report, testing::StartsWith("Delete\nexception: "));
        EXPECT_THAT(report, testing::HasSubstr(c.operation));
        EXPECT_THAT(report, testing::HasSubstr(c.file.string()));
        EXPECT_THAT(report, testing::HasSubstr("ermission denied"));
        EXPECT_EQ(read_file(c.file), c.content_after);
    }
}

}  // namespace
}  // namespace korvex::test
