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

TEST_F(LzfCommand, FilesLongerThanAPieceGiveTheBytesOfPipes) {
    // Named files are worked through a mebibyte at a time: streams and data longer than that, with
    // incompressible stretches, come out as they do through pipes, which are read whole.
    std::mt19937 rng(3);
    std::string data;
    while (data.size() < (5u << 20) / 2) {
        const std::size_t n = 1 + rng() % 5000;
        if (rng() % 2)
            for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<char>(rng()));
        else data.append(n, static_cast<char>('a' + rng() % 3));
    }
    write("big.bin", data);
    ASSERT_EQ(sh("$K lzf compress big.bin big.lzf && $K lzf decompress big.lzf big.out"), 0) << err_;
    EXPECT_TRUE(read("big.out") == data);
    ASSERT_EQ(sh("cat big.bin | $K lzf compress > piped.lzf"), 0) << err_;
    EXPECT_GT(read("big.lzf").size(), 1u << 20);
    EXPECT_TRUE(read("piped.lzf") == read("big.lzf"));

    // A stream cut off after a mebibyte is described with its offset in the whole stream, and
    // leaves its output file alone.
    const std::string cut = read("big.lzf") + std::string(
                                                  "\x05"
                                                  "ab",
                                                  3);
    write("cut.lzf", cut);
    write("out.bin", "kept");
    EXPECT_EQ(sh("$K lzf decompress cut.lzf out.bin"), 2);
    EXPECT_NE(err_.find("the stream ends inside the literal run at input offset " + std::to_string(cut.size() - 3)),
              std::string::npos)
        << err_;
    EXPECT_EQ(read("out.bin"), "kept");
}

TEST_F(LzfCommand, OutputsOfManyMegabytesAreWrittenWholeBothWays) {
    // Files that replace OUT are sent to the disk a few megabytes at a time as they are written:
    // data and a stream of several such stretches and a part of one come out whole.
    std::mt19937 rng(11);
    std::string data;
    while (data.size() < (11u << 20) + 12345) {
        const std::size_t n = 1 + rng() % 9000;
        if (rng() % 2)
            for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<char>(rng()));
        else data.append(n, static_cast<char>('a' + rng() % 3));
    }
    write("many.bin", data);
    ASSERT_EQ(sh("$K lzf compress many.bin many.lzf && $K lzf decompress many.lzf many.out"), 0) << err_;
    EXPECT_GT(read("many.lzf").size(), 5u << 20);
    EXPECT_TRUE(read("many.out") == data);
    ASSERT_EQ(sh("$K lzf compress < many.bin > piped.lzf && $K lzf decompress < many.lzf > piped.out"), 0) << err_;
    EXPECT_TRUE(read("piped.lzf") == read("many.lzf"));
    EXPECT_TRUE(read("piped.out") == data);
}

TEST_F(LzfCommand, StandardOutputAppendedToTheInputIsWrittenAfterTheWholeInput) {
    // A named output that is the input is refused; standard output is not checked, so appending to
    // the input through it must not read what is written: an input longer than a piece, read in
    // pieces, would read its own output (the file size limit ends such a run at once).
    std::mt19937 rng(5);
    std::string data;
    while (data.size() < (3u << 20)) data.push_back(static_cast<char>(rng() % 3 ? rng() : 'x'));
    write("data.bin", data);
    ASSERT_EQ(sh("$K lzf compress data.bin stream.lzf"), 0) << err_;
    const std::string stream = read("stream.lzf");

    write("same.bin", data);
    ASSERT_EQ(sh("ulimit -f 20000 && $K lzf compress same.bin >> same.bin"), 0) << err_;
    EXPECT_TRUE(read("same.bin") == data + stream);
    write("appended.lzf", stream);
    ASSERT_EQ(sh("ulimit -f 20000 && $K lzf decompress appended.lzf >> appended.lzf"), 0) << err_;
    EXPECT_TRUE(read("appended.lzf") == stream + data);
}

TEST_F(LzfCommand, BadInputExitsWithAMessage) {
    write("cut.lzf", std::string("\x03"
                                 "ab",
                                 3));
    write("back.lzf", std::string("\x01"
                                  "ab"
                                  "\x20\x02",
                                  5));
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
