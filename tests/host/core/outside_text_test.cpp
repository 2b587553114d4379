#include <gtest/gtest.h>

#include <string>

#include "korvex/host/core/outside_text.h"

namespace korvex {
namespace {

TEST(OutsideText, ControlCharactersAreShownNotSent) {
    struct Case {
        const char* what;
        std::string in;
        std::string visible;  // escape_controls
        std::string quoted;   // quote_outside
    };
    const Case cases[] = {
        {"plain text is kept", "caf\xc3\xa9 \\ ok", "caf\xc3\xa9 \\ ok", "\"caf\xc3\xa9 \\\\ ok\""},
        {"tab and newline stay in a log line", "a\tb\nc", "a\tb\nc", "\"a\\x09b\\x0ac\""},
        {"clear screen, title, carriage return", "\x1b[2J\x1b]0;t\x07\r", "\\x1b[2J\\x1b]0;t\\x07\\x0d",
         "\"\\x1b[2J\\x1b]0;t\\x07\\x0d\""},
        {"DEL", "a\x7f", "a\\x7f", "\"a\\x7f\""},
        {"C1 controls as code points",
         "\xc2\x9b"
         "31m\xc2\x80\xc2\x9f\xc2\xa0",
         "\\u009b31m\\u0080\\u009f\xc2\xa0", "\"\\u009b31m\\u0080\\u009f\xc2\xa0\""},
        {"bytes outside well-formed UTF-8", "\x9b\xff\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
         "\\x9b\\xff\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80",
         "\"\\x9b\\xff\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\""},
        {"a sequence cut at the end", "ok\xe2\x82", "ok\\xe2\\x82", "\"ok\\xe2\\x82\""},
        {"four-byte characters are kept", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(escape_controls(c.in), c.visible);
        EXPECT_EQ(quote_outside(c.in), c.quoted);
    }
    EXPECT_EQ(escape_controls("a\tb\nc", false), "a\\x09b\\x0ac");
}

TEST(OutsideText, LongTextIsCutAtACharacterWithItsFullLength) {
    const std::string long_key(1 << 20, 'k');
    EXPECT_EQ(quote_outside(long_key), "\"" + std::string(80, 'k') + "...\" (1048576 bytes)");
    EXPECT_EQ(shorten_outside(long_key), std::string(80, 'k') + "... (1048576 bytes)");
    // Exactly 80 characters is still within the limit, so neither dots nor a byte count is added.
    EXPECT_EQ(quote_outside(std::string(80, 'k')), "\"" + std::string(80, 'k') + "\"");
    EXPECT_EQ(shorten_outside(std::string(80, 'k')), std::string(80, 'k'));

    // Characters are counted, not bytes: the cut never splits "é".
    std::string accents;
    // 81 characters of two bytes each make 162 bytes. The cut keeps 80 characters, while the note
    // gives the size in bytes of the whole text.
    for (int i = 0; i < 81; ++i) accents += "\xc3\xa9";
    std::string eighty;
    for (int i = 0; i < 80; ++i) eighty += "\xc3\xa9";
    EXPECT_EQ(shorten_outside(accents), eighty + "... (162 bytes)");
    EXPECT_EQ(quote_outside("abcdef", 3), "\"abc...\" (6 bytes)");
}

}  // namespace
}  // namespace korvex
