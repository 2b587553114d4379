// korvex lzf: raw LZF files through named files and through pipes, and clear failures.

#include <random>
#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;
namespace fs = std::filesystem;

class LzfCommand : public korvex::test::CliTest {
protected:
    std::string read(const std::string& name) { return read_file(dir_ / name); }

    /// Runs a shell line in the scratch folder with $K as the runner; returns the exit status and
    /// leaves standard error in err_.
    int sh(const std::string& line) {
        const korvex::test::CliResult r = shell(line);
        err_ = r.err;
        return r.status;
    }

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

    // Data that expands far more than the first output guess, so the output grows while decoding.
    const std::string runs = std::string(3 << 20, 'z') + data;
    write("runs.bin", runs);
    ASSERT_EQ(sh("$K lzf compress runs.bin runs.lzf && $K lzf decompress runs.lzf runs.out"), 0) << err_;
    EXPECT_EQ(read("runs.out"), runs);
    ASSERT_EQ(sh("cat runs.lzf | $K lzf decompress > runs.piped"), 0) << err_;
    EXPECT_EQ(read("runs.piped"), runs);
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

TEST_F(LzfCommand, InputBeyondTheLimitIsRefusedAfterTheLimitPlusOneByte) {
    // An endless input must be refused once it passes the limit, not read until memory runs out:
    // the address-space cap turns unbounded reading into a failure (sanitizer builds reserve too
    // much address space for a cap, and run without one).
#if defined(__SANITIZE_ADDRESS__)
    const std::string cap;
#else
    const std::string cap = "ulimit -v 3000000 && ";
#endif
    ASSERT_EQ(sh("truncate -s 1073741824 big.bin"), 0) << err_;
    const struct {
        std::string line;
        const char* message;
    } cases[] = {
        {cap + "$K lzf compress < /dev/zero > out.bin",
         "korvex lzf compress: standard input: the input is longer than 1073741823 bytes, the most that LZF "
         "compression takes"},
        {cap + "$K lzf decompress < /dev/zero > out.bin",
         "korvex lzf decompress: standard input: the input is longer than 1073741823 bytes, the most that LZF "
         "decompression takes"},
        {"$K lzf decompress big.bin out.bin", "\"big.bin\": the input is longer than 1073741823 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sh(c.line), 2);
        EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    }
}

}  // namespace
