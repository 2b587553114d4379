// VersionedText: every write raises the version, reads leave it, and equality is the text's.

#include <gtest/gtest.h>

#include "korvex/host/core/versioned_text.h"

namespace korvex {
namespace {

TEST(VersionedText, EveryWriteRaisesTheVersionAndReadsDoNot) {
    VersionedText t;
    EXPECT_TRUE(t.is_none());
    std::uint64_t seen = t.version();
    const auto moved = [&] {
        const bool m = t.version() != seen;
        seen = t.version();
        return m;
    };
    t = Text::from_utf8("abc");
    EXPECT_TRUE(moved());
    t = Text::from_utf8("abd");  // same length: written into the same buffer
    EXPECT_TRUE(moved());
    t = VersionedText(Text::from_utf8("abd"));  // the same text is still a write
    EXPECT_TRUE(moved());
    t.set_none();
    EXPECT_TRUE(moved());
    t.for_fields() = Text::from_utf8("x");
    EXPECT_TRUE(moved());

    const Text& read = t;
    EXPECT_EQ(read, Text::from_utf8("x"));
    EXPECT_EQ(t.view(), u"x");
    EXPECT_EQ(t.to_utf8(), "x");
    EXPECT_EQ(t.size(), 1u);
    EXPECT_FALSE(moved());

    // Equality compares the text, not the versions.
    const VersionedText other(Text::from_utf8("x"));
    EXPECT_NE(other.version(), t.version());
    EXPECT_EQ(other, t);
    EXPECT_EQ(t, Text::from_utf8("x"));
    EXPECT_NE(t, Text::none());
}

}  // namespace
}  // namespace korvex
