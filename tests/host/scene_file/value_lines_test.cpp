#include "korvex/host/scene_file/value_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::scene_file {
namespace {

TEST(ValueRanges, EachValueFromItsFirstByteToPastItsLast) {
    const std::string_view text = "{\"a\": [1,\n  {\"b\\u0021\": \"x]\"}],\n \"c\": {\"d\": [[2]]}, \"e\": true}";
    struct Case {
        const char* pointer;
        std::size_t begin, end;
        int line, column, end_line, end_column;
    };
    const Case cases[] = {
        {"", 0, 62, 1, 1, 3, 31},       {"/a", 6, 30, 1, 7, 2, 21},
        {"/a/0", 7, 8, 1, 8, 1, 9},     {"/a/1/b!", 24, 28, 2, 15, 2, 19},  // an escaped key, and a bracket inside a string
        {"/c/d", 44, 49, 3, 13, 3, 18},  // a container skipped whole, nothing wanted inside
        {"/e", 57, 61, 3, 26, 3, 30},
    };
    std::vector<std::string_view> pointers;
    for (const Case& c : cases) pointers.push_back(c.pointer);
    pointers.push_back("/a/7");  // not in the text
    const auto ranges = value_ranges(text, pointers);
    ASSERT_EQ(ranges.size(), pointers.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(ranges[i]) << c.pointer;
        EXPECT_EQ(ranges[i]->begin.offset, c.begin) << c.pointer;
        EXPECT_EQ(ranges[i]->end.offset, c.end) << c.pointer;
        EXPECT_EQ(ranges[i]->begin.line, c.line) << c.pointer;
        EXPECT_EQ(ranges[i]->begin.column, c.column) << c.pointer;
        EXPECT_EQ(ranges[i]->end.line, c.end_line) << c.pointer;
        EXPECT_EQ(ranges[i]->end.column, c.end_column) << c.pointer;
    }
    EXPECT_FALSE(ranges.back());
    // Lines alone fall back to the nearest enclosing value.
    EXPECT_EQ(value_lines(text, pointers), (std::vector<int>{0, 1, 1, 2, 3, 3, 1}));
}

}  // namespace
}  // namespace korvex::scene_file
