#include "text_document.h"

#include <gtest/gtest.h>

namespace korvex::lsp {
namespace {

// "a" (1 byte), "é" (2 bytes), "€" (3 bytes), U+1F6AA (4 bytes: a surrogate pair in UTF-16).
const std::string kLine =
    "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\xAA"
    "b";

TEST(TextDocument, ColumnsInEachEncoding) {
    const TextDocument doc("x\r\n" + kLine + "\nlast");
    struct Case {
        PositionEncoding encoding;
        std::size_t character;  // of "b"
    };
    for (const Case c :
         {Case{PositionEncoding::utf8, 10}, Case{PositionEncoding::utf16, 5}, Case{PositionEncoding::utf32, 4}}) {
        const std::size_t b = 3 + 10;
        EXPECT_EQ(doc.offset({1, c.character}, c.encoding), b);
        EXPECT_EQ(doc.position(b, c.encoding), (Position{1, c.character}));
        // Past the line's end: the line's end; past the last line: the text's end.
        EXPECT_EQ(doc.offset({1, 99}, c.encoding), b + 1);
        EXPECT_EQ(doc.offset({9, 0}, c.encoding), doc.text().size());
    }
    // The line break of "x\r\n" is not part of its line.
    EXPECT_EQ(doc.offset({0, 5}, PositionEncoding::utf16), 1u);
    // Inside a surrogate pair: the character's start.
    EXPECT_EQ(doc.offset({1, 4}, PositionEncoding::utf16), 3u + 6u);
    EXPECT_EQ(doc.offset({1, 3}, PositionEncoding::utf16), 3u + 6u);
    EXPECT_EQ(doc.position(3 + 8, PositionEncoding::utf16), (Position{1, 3}));
}

TEST(TextDocument, EditsKeepTheLines) {
    TextDocument doc("one\ntwo\nthree\n");
    doc.replace(2, 9, "X\nY\nZ");  // "onX\nY\nZhree\n"
    EXPECT_EQ(doc.text(), "onX\nY\nZhree\n");
    EXPECT_EQ(doc.line_count(), 4u);
    EXPECT_EQ(doc.offset({2, 1}, PositionEncoding::utf16), 7u);
    doc.replace(0, doc.text().size(), "");
    EXPECT_EQ(doc.line_count(), 1u);
    doc.replace(0, 0, "\n\n");
    EXPECT_EQ(doc.position(2, PositionEncoding::utf16), (Position{2, 0}));
}

TEST(TextDocument, IllFormedUtf8CountsByteByByte) {
    const TextDocument doc(
        "\xF0\x9F"
        "a\xFF"
        "b");
    EXPECT_EQ(doc.offset({0, 3}, PositionEncoding::utf16), 3u);
    EXPECT_EQ(doc.position(4, PositionEncoding::utf16), (Position{0, 4}));
}

}  // namespace
}  // namespace korvex::lsp
