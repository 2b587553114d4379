// korvex lzf: raw LZF files through named files and through pipes, and clear failures.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LzfCommand : public ::testing::Test {
protected:
    void SetUp() override {
        const char* cli = std::getenv("KORVEX_CLI");
        ASSERT_TRUE(cli && *cli) << "KORVEX_CLI is not set (ctest sets it to the runner's path)";
        cli_ = cli;
        dir_ = fs::temp_directory_path() / ("korvex-lzf-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& data) {
        std::ofstream(dir_ / name, std::ios::binary) << data;
    }
    std::string read(const std::string& name) { return read_file(dir_ / name); }

    /// Runs a shell line in the scratch folder with $K as the runner; returns the exit status and
    /// leaves standard error in err_.
    int sh(const std::string& line) {
        const std::string cmd = "cd '" + dir_.string() + "' && K='" + cli_ + "' && { " + line + " ; } 2>'" +
                                (dir_ / "stderr.txt").string() + "'";
        const int raw = std::system(cmd.c_str());
        err_ = read_file(dir_ / "stderr.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::string cli_;
    fs::path dir_;
    std::string err_;
};

/// Every byte value, line ends and runs, and text: what a text-mode stream would damage.
std::string sample() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    s += "line\r\nline\n\x1a\x00\x00\x00 end";
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) s.push_back(static_cast<char>(rng() % 4 == 0 ? rng() : 'a' + i % 7));
    return s;
}

TEST_F(LzfCommand, RoundTripsThroughFilesAndPipes) {
    const std::string data = sample();
    write("data.bin", data);

    ASSERT_EQ(sh("$K lzf compress data.bin data.lzf"), 0) << err_;
    ASSERT_EQ(sh("$K lzf decompress data.lzf back.bin"), 0) << err_;
    EXPECT_EQ(read("back.bin"), data);
    EXPECT_LT(read("data.lzf").size(), data.size());

    ASSERT_EQ(sh("cat data.bin | $K lzf compress | $K lzf decompress - > piped.bin"), 0) << err_;
    EXPECT_EQ(read("piped.bin"), data);
    ASSERT_EQ(sh("$K lzf compress < data.bin > stdout.lzf"), 0) << err_;
    EXPECT_EQ(read("stdout.lzf"), read("data.lzf"));
}

TEST_F(LzfCommand, BadInputExitsWithAMessage) {
    write("cut.lzf", std::string("\x03" "ab", 3));
    write("back.lzf", std::string("\x01" "ab" "\x20\x02", 5));
    write("one.txt", "a");
    write("out.bin", "kept");
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"$K lzf decompress cut.lzf out.bin",
         "korvex lzf decompress: \"cut.lzf\": malformed LZF stream: the stream ends inside the literal run at input "
         "offset 0"},
        {"$K lzf decompress back.lzf out.bin", "back-reference at input offset 3 reaches 3 bytes back"},
        {"$K lzf decompress < /dev/null", "standard input: the LZF stream is empty"},
        {"$K lzf compress one.txt out.bin", "\"one.txt\": LZF compression needs at least 2 input bytes, got 1"},
        {"$K lzf compress missing.txt", "cannot open \"missing.txt\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sh(c.line), 2);
        EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    }
    EXPECT_EQ(read("out.bin"), "kept");  // a failed run leaves its output file alone
}

}  // namespace
