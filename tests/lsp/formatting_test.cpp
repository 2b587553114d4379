#include "formatting.h"

#include <gtest/gtest.h>

namespace korvex::lsp {
namespace {

TEST(Formatting, LaysOutByTokensAndKeepsWhatTheyAre) {
    const std::string text = R"({"b":1,"a":[0,0,0],  "a":2,"s":"x\u0041\"y","n":1.50e3,
 "nested":{"params":{"intVariable":{"var":"stage"},"intValue":100000000000000000000000},"e":[],"o":{}}})";
    const auto formatted = format_json(text, {.tab_size = 2, .insert_spaces = true, .line_width = 40});
    ASSERT_TRUE(formatted);
    EXPECT_EQ(*formatted, R"({
  "b": 1,
  "a": [0, 0, 0],
  "a": 2,
  "s": "x\u0041\"y",
  "n": 1.50e3,
  "nested": {
    "params": {
      "intVariable": {"var": "stage"},
      "intValue": 100000000000000000000000
    },
    "e": [],
    "o": {}
  }
}
)");
    // Formatting again changes nothing, whatever the options were the first time.
    EXPECT_EQ(format_json(*formatted, {.tab_size = 2, .insert_spaces = true, .line_width = 40}), formatted);
    const auto tabs = format_json(text, {.tab_size = 4, .insert_spaces = false, .line_width = 40});
    ASSERT_TRUE(tabs);
    EXPECT_EQ(format_json(*tabs, {.tab_size = 2, .insert_spaces = true, .line_width = 40}), formatted);
}

TEST(Formatting, OnlyValidJson) {
    for (const char* text : {"{\"a\": 1", "{\"a\" 1}", "", "{} {}", "[1,]"}) EXPECT_FALSE(format_json(text)) << text;
    EXPECT_FALSE(format_json(std::string("{\"a\": 1}\0", 9)));
    EXPECT_EQ(format_json("  7 "), "7\n");
}

TEST(Formatting, DeepNesting) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const auto formatted = format_json(deep);
    ASSERT_TRUE(formatted);
    EXPECT_EQ(format_json(*formatted), formatted);
    // Indenting each of n levels by its depth would take n squared bytes: refused instead.
    EXPECT_FALSE(format_json(std::string(50000, '[') + std::string(50000, ']')));
}

}  // namespace
}  // namespace korvex::lsp
