// korvex snapshot: the examples with visuals rendered to their golden pictures within a small
// tolerance, a contact sheet, and the bad-input table.

#include <cstdlib>
#include <string>
#include <vector>

#include "cli_support.h"
#include "korvex/host/backends/png/png_file.h"

namespace {

using korvex::PngPixels;
using korvex::read_png;
namespace fs = std::filesystem;

/// Two pixels are the same when no channel differs by more than this...
constexpr int kChannelTolerance = 8;
/// ...and two pictures match when at most this share of their pixels differ.
constexpr double kDifferingShare = 0.005;

// One row of the golden table. The name serves three times: as the file the command writes, as the
// golden picture's file name and as the label in failure messages, so it must be unique and fit
// for a file name.
struct GoldenCase {
    const char* name;
    // Goes into the command line without quotes, so its spaces separate the options.
    const char* args;  // after the scene's path
    const char* scene;
};

class SnapshotCommand : public korvex::test::CliTest {
protected:
    // The quotes keep a source folder with spaces in its path as one argument. The result is meant
    // for a command line, not for opening a file.
    std::string example(const std::string& name) { return "'" + std::string(KORVEX_SOURCE_DIR) + "/examples/" + name + "'"; }

    /// Compares the picture at `actual` with tests/cli/golden/snapshots/NAME.png. On a mismatch it
    /// keeps the actual picture and a diff (white where pixels differ) in the build folder and names
    /// them; with KORVEX_UPDATE_SNAPSHOTS=1 it writes the actual picture as the new golden one.
    void expect_golden(const std::string& name, const fs::path& actual) {
        const fs::path golden = fs::path(KORVEX_SOURCE_DIR) / "tests/cli/golden/snapshots" / (name + ".png");
        if (const char* update = std::getenv("KORVEX_UPDATE_SNAPSHOTS"); update && std::string(update) == "1") {
            fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
            return;
        }
        const PngPixels want = read_png(golden.string());
        const PngPixels got = read_png(actual.string());
        ASSERT_EQ(got.width, want.width) << name;
        ASSERT_EQ(got.height, want.height) << name;
        std::vector<std::uint8_t> diff(got.rgba.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < got.rgba.size(); i += 4) {
            int worst = 0;
            for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got.rgba[i + c] - want.rgba[i + c]));
            const bool differs = worst > kChannelTolerance;
            differing += differs;
            for (std::size_t c = 0; c < 3; ++c) diff[i + c] = static_cast<std::uint8_t>(differs ? 255 : got.rgba[i + c] / 4);
            diff[i + 3] = 255;
        }
        const double share = static_cast<double>(differing) / static_cast<double>(got.rgba.size() / 4);
        if (share <= kDifferingShare) return;
        const fs::path keep = fs::path(KORVEX_BINARY_DIR) / "snapshot-failures";
        fs::create_directories(keep);
        fs::copy_file(actual, keep / (name + ".actual.png"), fs::copy_options::overwrite_existing);
        std::FILE* f = std::fopen((keep / (name + ".diff.png")).c_str(), "wb");
        if (f) {
            korvex::write_png(f, diff.data(), got.width, got.height);
            std::fclose(f);
        }
        ADD_FAILURE() << name << ": " << differing << " pixels (" << share * 100 << "%) differ from " << golden
                      << " by more than " << kChannelTolerance << " in a channel; the picture is "
                      << (keep / (name + ".actual.png")) << " and the difference " << (keep / (name + ".diff.png"))
                      << "; if the change is intended, rerun with KORVEX_UPDATE_SNAPSHOTS=1 (docs/snapshots.md)";
    }
};

TEST_F(SnapshotCommand, TheExamplesRenderToTheirGoldenPictures) {
    const GoldenCase cases[] = {
        {"spatial_60", "--frame 60 --size 320x180", "spatial.json"},
        {"meshes_10", "--frame 10 --size 320x180", "meshes.json"},
        {"interface_20", "--frame 20 --size 320x180", "interface.json"},
        {"wand_20", "--frame 20 --size 320x180", "wand.json"},
        // A contact sheet of nine frames: the banner fades in, holds and fades out.
        {"interface_sheet", "--frames 0:80:10 --size 160x90", "interface.json"},
    };
    for (const GoldenCase& c : cases) {
        const std::string out = std::string(c.name) + ".png";
        const korvex::test::CliResult r = run("snapshot " + example(c.scene) + " " + c.args + " -o " + out);
        // Without a picture there is nothing to compare, so a failed run ends the whole test,
        // whereas a mismatch lets the later cases go on.
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        expect_golden(c.name, dir_ / out);
    }
}

TEST_F(SnapshotCommand, ASnapshotIsTheSameOnEveryRunAndGoesToStandardOutputWithADash) {
    const std::string args = "snapshot " + example("meshes.json") + " --frame 3 --size 64x36";
    ASSERT_EQ(run(args + " -o a.png").status, 0);
    ASSERT_EQ(run(args + " -o b.png").status, 0);
    // The dash sends the picture to standard output. Comparing all of it with a.png below also
    // shows that no message is mixed into the picture's bytes.
    const korvex::test::CliResult piped = run(args + " -o -");
    ASSERT_EQ(piped.status, 0) << piped.err;
    const std::string a = korvex::test::read_file(dir_ / "a.png");
    EXPECT_EQ(a, korvex::test::read_file(dir_ / "b.png"));
    EXPECT_EQ(a, piped.out);
    // A PNG file starts with one byte that is not text, then these three letters.
    EXPECT_EQ(a.substr(1, 3), "PNG");
}

TEST_F(SnapshotCommand, BadInputIsRefusedWithAMessageAndExit2LeavingNoPicture) {
    const std::string spatial = example("spatial.json");
    // A valid scene whose one object has no camera, for the case where no camera is named and none
    // can be found.
    write("blind.json", R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Crate"}]})");
    struct Case {
        std::string args;
        std::string message;
    };
    // The size limits act separately: 16384x16384 is within range on each side but has 268435456
    // pixels. So do the frame limits: 601 is an allowed number past this scene's end. The sheet of
    // 501 frames would be 23 columns of 1920 by 22 rows of 1080, hence 44160x23760.
    const Case cases[] = {
        {spatial + " --frame 1 --size 0x180", "--size must be WIDTHxHEIGHT in pixels, each from 1 to 16384"},
        {spatial + " --frame 1 --size 20000x100", "--size must be"},
        {spatial + " --frame 1 --size 16384x16384", "at most 67108864 pixels in all"},
        {spatial + " --frame 1 --size 320", "got \"320\""},
        {spatial + " --frame 601", "frame 601 is past the end of"},
        {spatial + " --frame 1000000000", "--frame must be a whole number from 0 to 100000000"},
        {spatial + " --frame -1", "--frame must be a whole number"},
        {spatial + " --frames 10:5:1", "--frames must be A:B:STEP"},
        {spatial + " --frames 0:10:0", "--frames must be A:B:STEP"},
        {spatial + " --frames 0:5000:1", "gives 5001 frames; a contact sheet holds at most 1024"},
        {spatial + " --frames 0:500:1 --size 1920x1080", "would be 44160x23760 pixels"},
        {spatial, "give the frame to draw: --frame N, or --frames A:B:STEP"},
        {spatial + " --frame 1 --camera Camra", "no object \"Camra\" in the scene at frame 1; did you mean \"Camera\"?"},
        {spatial + " --frame 1 --camera Crate", "the object \"Crate\" has no Camera component; the cameras: \"Camera\""},
        {"blind.json --frame 0", "the scene has no live camera at frame 0"},
        {"missing.json --frame 0", "missing.json"},
    };
    for (const Case& c : cases) {
        const korvex::test::CliResult r = run("snapshot " + c.args + " -o shot.png");
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // All cases share this output name, so a picture left by one would also fail the cases
        // after it.
        EXPECT_FALSE(fs::exists(dir_ / "shot.png")) << c.args;
    }
    // A run that fails leaves what was at the output path as it was: a file, a link and its target.
    write("old.png", "an older picture");
    write("target.txt", "not a picture");
    fs::create_symlink(dir_ / "target.txt", dir_ / "link.png");
    for (const char* output : {"old.png", "link.png"}) {
        // Refused for its camera, as in the table above, although the output path itself can be
        // written.
        EXPECT_EQ(run("snapshot " + spatial + " --frame 1 --camera Crate -o " + output).status, 2) << output;
        // is_symlink looks at the link itself, so a link replaced by a plain file is noticed here;
        // writing through the link would show in target.txt below.
        EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
        EXPECT_EQ(korvex::test::read_file(dir_ / "old.png"), "an older picture");
        EXPECT_EQ(korvex::test::read_file(dir_ / "target.txt"), "not a picture");
    }
    // The arguments are good apart from the folder, which does not exist. That counts as bad input
    // (2), not as a failed write (1).
    const korvex::test::CliResult r = run("snapshot " + spatial + " --frame 1 -o no/such/folder/shot.png");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write the picture to \"no/such/folder/shot.png\""), std::string::npos) << r.err;
}

TEST_F(SnapshotCommand, APictureThatCannotBeWrittenInFullIsExit1AndADeviceIsLeftAlone) {
    // /dev/full can be opened, but writes to it fail as on a full disk, so the error comes after
    // the picture was accepted for drawing.
    const korvex::test::CliResult r = run("snapshot " + example("spatial.json") + " --frame 1 --size 64x36 -o /dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the picture was not written in full to \"/dev/full\""), std::string::npos) << r.err;
    // Removing the incomplete output, or renaming a finished file over it, would have taken the
    // device away.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
