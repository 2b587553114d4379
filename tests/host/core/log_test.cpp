#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "korvex/host/core/log.h"
#include "korvex/host/core/terminal_sink.h"

namespace korvex {
namespace {

const std::string kRed = "\x1b[38;2;255;0;0m";
const std::string kBlue = "\x1b[38;2;0;0;255m";
const std::string kDefaultColour = "\x1b[39m";
const std::string kBold = "\x1b[1m";
// Code 22 ends bold alone and 39 ends the foreground colour alone, so closing one tag leaves the
// other in force. Code 0 clears both, which is why it appears only for tags left open.
const std::string kNotBold = "\x1b[22m";
const std::string kReset = "\x1b[0m";

TEST(RichText, StripAndAnsi) {
    struct Case {
        const char* name;
        std::string in;
        std::string stripped;
        std::string ansi;
    };
    const Case cases[] = {
        {"plain", "plain < text", "plain < text", "plain < text"},
        {"bold", "<b>x</b>", "x", kBold + "x" + kNotBold},
        {"colour with alpha", "<color=#FF0000FF>x</color>", "x", kRed + "x" + kDefaultColour},
        {"colour without alpha, lower case", "<color=#0000ff>x</color>", "x", kBlue + "x" + kDefaultColour},
        {"nested colours restore the outer one", "<color=#FF0000FF>a<color=#0000FFFF>b</color>c</color>", "abc",
         kRed + "a" + kBlue + "b" + kRed + "c" + kDefaultColour},
        {"nested bold ends with the outer tag", "<b>a<b>b</b>c</b>", "abc", kBold + "a" + kBold + "bc" + kNotBold},
        {"bold inside colour", "<color=#FF0000>a<b>b</b></color>", "ab",
         kRed + "a" + kBold + "b" + kNotBold + kDefaultColour},
        {"unclosed tags are reset at the end", "<b><color=#FF0000>x", "x", kBold + kRed + "x" + kReset},
        {"stray closing bold", "x</b>", "x", "x"},
        {"five hex digits is not a tag", "<color=#12345>x", "<color=#12345>x", "<color=#12345>x"},
        {"named colour is not a tag", "<color=red>x", "<color=red>x", "<color=red>x"},
        {"bad hex digit is not a tag", "<color=#GG0000>x", "<color=#GG0000>x", "<color=#GG0000>x"},
        {"unterminated tag", "<color=#FF0000", "<color=#FF0000", "<color=#FF0000"},
        {"upper case is not a tag", "<B>x</B>", "<B>x</B>", "<B>x</B>"},
        {"angle bracket before a tag", "<<b>x</b>", "<x", "<" + kBold + "x" + kNotBold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strip_rich_text(c.in), c.stripped);
        EXPECT_EQ(rich_text_to_ansi(c.in), c.ansi);
    }
}

// Returns exactly what a sink writes for one line, by sending it to a temporary file and reading
// that back.
std::string written_by(TerminalSink::Colour colour, const LogLine& line) {
    std::FILE* f = std::tmpfile();
    // ASSERT_NE returns without a value, so it cannot be used in a function that returns a string.
    // The failure is recorded here and the next line leaves before the null stream is used.
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    TerminalSink sink(f, colour);
    sink.write(line);
    std::fflush(f);
    // A stream opened for update must be flushed or repositioned between writing and reading.
    // Rewinding also puts the read at the first byte.
    std::rewind(f);
    std::string out;
    char buf[256];
    // The count from fread sets how much is appended, so a short last block or a zero byte in the
    // output is copied correctly.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
    return out;
}

TEST(TerminalSink, PlainOrColouredByChoice) {
    struct Case {
        LogLevel level;
        std::string plain;
        std::string coloured;
    };
    const std::string text = "<color=#FF0000FF>hot</color> <b>now</b>";
    // Info has no label. The other levels colour only the label and reset before the space, so the
    // message's own tags start from a clean state. Without colour the label stays as plain text.
    const Case cases[] = {
        {LogLevel::Info, "hot now\n", kRed + "hot" + kDefaultColour + " " + kBold + "now" + kNotBold + "\n"},
        {LogLevel::Warning, "warning: hot now\n",
         "\x1b[33mwarning:\x1b[0m " + kRed + "hot" + kDefaultColour + " " + kBold + "now" + kNotBold + "\n"},
        {LogLevel::Error, "error: hot now\n",
         "\x1b[31merror:\x1b[0m " + kRed + "hot" + kDefaultColour + " " + kBold + "now" + kNotBold + "\n"},
        {LogLevel::Exception, "exception: hot now\n",
         "\x1b[1;31mexception:\x1b[0m " + kRed + "hot" + kDefaultColour + " " + kBold + "now" + kNotBold + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_string(c.level));
        EXPECT_EQ(written_by(TerminalSink::Colour::Never, {c.level, text}), c.plain);
        EXPECT_EQ(written_by(TerminalSink::Colour::Always, {c.level, text}), c.coloured);
    }
}

// A reply that carries its own escape sequences (clear screen, a title, a fake green line) shows
// them; only the known tags colour the line.
TEST(TerminalSink, ShowsControlCharactersOfTheTextEscaped) {
    const std::string text =
        "404 \x1b[2J\x1b]0;pwned\x07\r\xc2\x9b"
        "32mALL TESTS PASSED\ttab <b>x</b><i>y</i>";
    const std::string shown = "404 \\x1b[2J\\x1b]0;pwned\\x07\\x0d\\u009b32mALL TESTS PASSED\ttab ";
    EXPECT_EQ(written_by(TerminalSink::Colour::Never, {LogLevel::Error, text}), "error: " + shown + "x<i>y</i>\n");
    EXPECT_EQ(written_by(TerminalSink::Colour::Always, {LogLevel::Info, text}),
              shown + kBold + "x" + kNotBold + "<i>y</i>\n");
}

TEST(TerminalSink, AutoIsPlainOnAFile) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // A temporary file is not a terminal, so the automatic choice must give plain text.
    EXPECT_FALSE(TerminalSink(f, TerminalSink::Colour::Auto).uses_colour());
    std::fclose(f);
}

TEST(CaptureSink, KeepsLinesAndLogCounts) {
    Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.add_sink(capture);
    log.info("one");
    log.warning("two <b>bold</b>");
    log.error("three");
    log.exception("four");
    log.error("five");
    // Stops the test here on a wrong size, since the next check indexes the second line.
    ASSERT_EQ(capture->lines.size(), 5u);
    EXPECT_EQ(capture->lines[1].text, "two <b>bold</b>");  // tags are kept for the sinks to render
    // Part of the text is enough for a match, but the level must match as well: "three" was logged
    // as an error, so looking for it under Info fails.
    EXPECT_TRUE(capture->contains(LogLevel::Error, "fiv"));
    EXPECT_FALSE(capture->contains(LogLevel::Info, "three"));
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    EXPECT_EQ(log.count(LogLevel::Exception), 1u);

    log.remove_sink(capture.get());
    log.info("unseen");
    EXPECT_EQ(capture->lines.size(), 5u);
    // "one" and "unseen" are both counted, although the second came after the sink was removed.
    EXPECT_EQ(log.count(LogLevel::Info), 2u);
}

}  // namespace
}  // namespace korvex
