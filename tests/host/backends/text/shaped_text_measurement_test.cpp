// Text measurement on the real default font: wrapping under a width limit, line feeds, the height
// of lines, empty texts, and fonts that cannot be loaded.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "korvex/host/backends/text/shaped_text_measurement.h"

namespace korvex::test {
namespace {

Text text(const char* utf8) { return Text::from_utf8(utf8); }

class ShapedTextMeasurementTest : public testing::Test {
protected:
    TextLayoutSize measure(const char* s, float width_limit = TextMeasurement::kUnlimited, bool wrap = true) {
        return m_->measure(text(s), TextStyle{"", 24.0f, wrap}, width_limit, TextMeasurement::kUnlimited);
    }
    std::unique_ptr<TextMeasurement> m_ = make_shaped_text_measurement();
};

TEST_F(ShapedTextMeasurementTest, WrappingUnderAWidthLimitGivesMoreLinesAndALargerHeight) {
    const char* sentence = "The quick brown fox jumps over the lazy dog";
    const TextLayoutSize one = measure(sentence);
    ASSERT_EQ(one.lines, 1);
    ASSERT_GT(one.width, 300.0f);
    const TextLayoutSize wrapped = measure(sentence, 150.0f);
    EXPECT_GT(wrapped.lines, 2);
    EXPECT_GT(wrapped.height, one.height);
    EXPECT_LE(wrapped.width, 150.0f);
    // Every line has the same line height below the first.
    const TextLayoutSize two = measure("fox\ndog"), three = measure("fox\ndog\ncat");
    EXPECT_EQ(two.lines, 2);
    EXPECT_EQ(three.lines, 3);
    EXPECT_GT(one.height, 20.0f);
    EXPECT_FLOAT_EQ(three.height - two.height, two.height - one.height);
    EXPECT_EQ(wrapped.height, one.height + static_cast<float>(wrapped.lines - 1) * (two.height - one.height));
}

TEST_F(ShapedTextMeasurementTest, LinesBreakBetweenWordsAndTrailingSpacesDoNotCount) {
    const TextLayoutSize hello = measure("Hello"), world = measure("world");
    // Broken at the space, the wider word is the width; the space at the line's end takes no room.
    const TextLayoutSize both = measure("Hello world", hello.width + 1.0f);
    EXPECT_EQ(both.lines, 2);
    EXPECT_FLOAT_EQ(both.width, std::max(hello.width, world.width));
    EXPECT_FLOAT_EQ(measure("Hello   ").width, hello.width);
    // A word wider than the limit stays whole on its own line.
    const TextLayoutSize narrow = measure("Hello world", 5.0f);
    EXPECT_EQ(narrow.lines, 2);
    EXPECT_FLOAT_EQ(narrow.width, std::max(hello.width, world.width));
    // A negative or NaN limit counts as 0: every break opportunity breaks.
    EXPECT_EQ(measure("a b c", -1.0f).lines, 3);
    EXPECT_EQ(measure("a b c", std::nanf("")).lines, 3);
}

TEST_F(ShapedTextMeasurementTest, BreakOpportunitiesFollowTheUnicodeRulesNotOnlySpaces) {
    // Ideographs may break between any two; a hyphen gives a break after it; a no-break space none.
    const TextLayoutSize cjk = measure("\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8", 30.0f);
    EXPECT_GT(cjk.lines, 2);
    EXPECT_EQ(measure("well-known", measure("well-").width + 1.0f).lines, 2);
    EXPECT_EQ(measure("no\u00a0break", 10.0f).lines, 1);
    // Right-to-left text, combining marks and a lone surrogate measure without failing.
    for (const std::u16string& units :
         {std::u16string(u"\u0645\u0631\u062d\u0628\u0627 \u0628\u0643"), std::u16string(u"e\u0301e\u0301"),
          std::u16string(u"a\xd800"
                         u"b")}) {
        const TextLayoutSize s = m_->measure(Text(units), TextStyle{"", 24.0f, true}, 20.0f, 100.0f);
        EXPECT_GE(s.lines, 1);
        EXPECT_GT(s.width, 0.0f);
    }
}

TEST_F(ShapedTextMeasurementTest, WithoutWrappingOnlyLineBreaksStartALine) {
    const char* sentence = "The quick brown fox jumps over the lazy dog";
    const TextLayoutSize unwrapped = measure(sentence, 100.0f, false);
    EXPECT_EQ(unwrapped.lines, 1);
    EXPECT_FLOAT_EQ(unwrapped.width, measure(sentence).width);
    EXPECT_EQ(measure("one\ntwo\r\nthree", 100.0f, false).lines, 3);
    // A text ending in a line feed has an empty last line.
    EXPECT_EQ(measure("one\n", 100.0f, false).lines, 2);
    EXPECT_FLOAT_EQ(measure("one\n").width, measure("one").width);
}

TEST_F(ShapedTextMeasurementTest, AnEmptyOrNoneTextHasNoSize) {
    for (const Text& t : {Text::empty_text(), Text::none()}) {
        const TextLayoutSize s = m_->measure(t, TextStyle{}, 100.0f, 100.0f);
        EXPECT_EQ(s.width, 0.0f);
        EXPECT_EQ(s.height, 0.0f);
        EXPECT_EQ(s.lines, 0);
    }
    // A space alone is one line with no width.
    const TextLayoutSize space = measure(" ");
    EXPECT_EQ(space.lines, 1);
    EXPECT_EQ(space.width, 0.0f);
}

TEST_F(ShapedTextMeasurementTest, SizesScaleAndTheCacheGivesTheSameAnswers) {
    const TextLayoutSize small = m_->measure(text("Scale me"), TextStyle{"", 12.0f, true}, 1000, 1000);
    const TextLayoutSize large = m_->measure(text("Scale me"), TextStyle{"", 48.0f, true}, 1000, 1000);
    EXPECT_NEAR(large.width / small.width, 4.0f, 0.05f);
    auto uncached = make_shaped_text_measurement(0);
    const TextStyle style{"", 24.0f, true};
    for (float limit : {1000.0f, 120.0f, 60.0f}) {
        const TextLayoutSize a = m_->measure(text("Cached and shaped once, fitted at each width"), style, limit, 0);
        const TextLayoutSize b = uncached->measure(text("Cached and shaped once, fitted at each width"), style, limit, 0);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.lines, b.lines);
    }
    EXPECT_THROW(m_->measure(text("x"), TextStyle{"", 0.0f, true}, 10, 10), std::invalid_argument);
    EXPECT_THROW(m_->measure(text("x"), TextStyle{"", std::nanf(""), true}, 10, 10), std::invalid_argument);
}

TEST_F(ShapedTextMeasurementTest, OnlyTheFirst4096UnitsOfATextAreShaped) {
    const TextStyle style{"", 12.0f, false};
    const auto width = [&](const std::u16string& units) {
        return m_->measure(Text(units), style, TextMeasurement::kUnlimited, 0).width;
    };
    const float shaped = width(std::u16string(4096, u'a'));
    EXPECT_EQ(width(std::u16string(40000, u'a')), shaped);
    // A surrogate pair across the bound is left out whole, not cut in two.
    EXPECT_EQ(width(std::u16string(4095, u'a') + u"\U0001F600" + u"aaaa"), width(std::u16string(4095, u'a')));
}

TEST_F(ShapedTextMeasurementTest, ManySizesAreMeasuredAsWellAsTheFirst) {
    // Sizes past those kept open are closed, the oldest first, and opened again when needed.
    const TextLayoutSize first = m_->measure(text("Size"), TextStyle{"", 10.0f, true}, 1000, 0);
    for (int i = 0; i < 200; ++i)
        m_->measure(text("Size"), TextStyle{"", 11.0f + static_cast<float>(i) * 0.5f, true}, 1000, 0);
    const TextLayoutSize again = m_->measure(text("Size"), TextStyle{"", 10.0f, true}, 1000, 0);
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.height, first.height);
}

TEST_F(ShapedTextMeasurementTest, AFontThatCannotBeLoadedIsAnErrorNamingTheFile) {
    const std::filesystem::path dir = testing::TempDir();
    const std::string missing = (dir / "no-such-font.ttf").string();
    const std::string not_a_font = (dir / "not-a-font.ttf").string();
    std::ofstream(not_a_font) << "plain text, not a font";
    // What is no font file must be refused without reading it: an endless device, a pipe nobody
    // writes to (opening it would wait), a folder, and a (sparse) file larger than any font.
    const std::string pipe = (dir / "font-pipe").string();
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = (dir / "huge-font.ttf").string();
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, std::uintmax_t{257} << 20);
    for (const std::string& path : {missing, not_a_font, std::string("/dev/zero"), pipe, dir.string(), huge}) {
        SCOPED_TRACE(path);
        try {
            m_->measure(text("x"), TextStyle{path, 24.0f, true}, 100, 100);
            ADD_FAILURE() << path << " loaded";
        } catch (const FontError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_THROW(m_->load_font(path), FontError);
    }
    std::filesystem::remove(pipe);
    std::filesystem::remove(huge);
    // A font named by its path works like the default.
    EXPECT_NO_THROW(m_->load_font(kDefaultFontPath));
    EXPECT_EQ(m_->measure(text("same"), TextStyle{kDefaultFontPath, 24.0f, true}, 100, 100).width, measure("same").width);
}

TEST_F(ShapedTextMeasurementTest, RenderingDrawsTheGlyphsIntoTheLinesThatMeasuringGives) {
    const TextStyle style{"", 24.0f, true};
    // No i or j: their dots would make bands of their own.
    const char* sentence = "Hello wonderful world, a sort of shaped text";
    const TextLayoutSize size = measure(sentence, 150.0f);
    ASSERT_GT(size.lines, 2);
    const TextBitmap b = m_->render(text(sentence), style, 150.0f);
    ASSERT_GT(b.width, 0);
    ASSERT_EQ(b.coverage.size(), static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
    // Ink stays within the box that measuring gives, give or take a pixel of rounding and the
    // descenders' reach below the last line's descent.
    EXPECT_GE(b.left, -1);
    EXPECT_GE(b.top, 0);
    EXPECT_LE(b.left + b.width, static_cast<int>(std::ceil(size.width)) + 2);
    EXPECT_LE(b.top + b.height, static_cast<int>(std::ceil(size.height)) + 1);
    // One band of ink per line, separated by empty rows.
    const auto bands = [](const TextBitmap& bitmap) {
        int n = 0;
        bool inked = false;
        for (int y = 0; y < bitmap.height; ++y) {
            const auto row = bitmap.coverage.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width;
            const bool any = std::any_of(row, row + bitmap.width, [](std::uint8_t c) { return c > 0; });
            n += any && !inked;
            inked = any;
        }
        return n;
    };
    EXPECT_EQ(bands(b), size.lines);
    // Right-to-left text comes out of shaping last line first; every line still gets its glyphs.
    const char* hebrew =
        "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05E9\u05DC\u05D5\u05DD "
        "\u05E2\u05D5\u05DC\u05DD \u05E9\u05DC\u05D5\u05DD";
    const TextLayoutSize rtl = measure(hebrew, 80.0f);
    ASSERT_GT(rtl.lines, 2);
    EXPECT_EQ(bands(m_->render(text(hebrew), style, 80.0f)), rtl.lines);
    EXPECT_EQ(*std::max_element(b.coverage.begin(), b.coverage.end()), 255);
    // The same text draws the same pixels again, and nothing draws nothing.
    const TextBitmap again = m_->render(text(sentence), style, 150.0f);
    EXPECT_EQ(again.coverage, b.coverage);
    EXPECT_TRUE(m_->render(Text::empty_text(), style, 100).coverage.empty());
    EXPECT_TRUE(m_->render(text("   "), style, 100).coverage.empty());
    EXPECT_THROW(m_->render(text("x"), TextStyle{"", 0.0f, true}, 100), std::invalid_argument);
}

}  // namespace
}  // namespace korvex::test
