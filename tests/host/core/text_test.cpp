#include <gtest/gtest.h>

#include <string>

#include "korvex/host/core/text.h"

namespace korvex {
namespace {

TEST(Text, NoneAndEmptyAreDifferent) {
    const Text none;
    const Text empty = Text::empty_text();
    EXPECT_TRUE(none.is_none());
    EXPECT_FALSE(empty.is_none());
    EXPECT_TRUE(none.is_none_or_empty());
    EXPECT_TRUE(empty.is_none_or_empty());
    // The two differ in equality even though both convert to an empty UTF-8 string, so a
    // conversion to UTF-8 and back turns none into empty.
    EXPECT_NE(none, empty);
    EXPECT_EQ(empty, Text(u""));
    EXPECT_EQ(none.to_utf8(), "");
    EXPECT_FALSE(Text::from_utf8("").is_none());

    Text t;
    t.units() += u'a';  // writing to none makes it text
    EXPECT_EQ(t, Text(u"a"));
    t.set_none();
    EXPECT_TRUE(t.is_none());
}

TEST(Text, Utf8RoundTrip) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // The case with an embedded nul passes its length of 3, because a string built from the bare
    // literal would end after "a".
    const Case cases[] = {
        {"ascii", "Hello", u"Hello"},
        {"two-byte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
        {"astral needs a surrogate pair", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text t = Text::from_utf8(c.utf8);
        EXPECT_EQ(t.view(), c.utf16);
        EXPECT_EQ(t.to_utf8(), c.utf8);
    }
    // Size counts UTF-16 units, not characters: U+1F600 is stored as the pair D83D DE00.
    EXPECT_EQ(Text(u"\U0001F600").size(), 2u);
}

TEST(Text, IllFormedInputBecomesReplacementCharacters) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"}, {"truncated sequence at the end", "a\xE2\x82", u"a\uFFFD"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},          {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::from_utf8(c.utf8).view(), c.utf16);
    }
    // Unpaired surrogates in UTF-16 become U+FFFD in UTF-8.
    EXPECT_EQ(Text(std::u16string(u"x\xD800y")).to_utf8(), "x\xEF\xBF\xBDy");
    EXPECT_EQ(Text(std::u16string(u"\xDC00")).to_utf8(), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace korvex
