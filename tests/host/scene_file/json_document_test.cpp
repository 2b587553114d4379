// The parsed document the loader walks: every object's keys once (the last of duplicates), in byte
// order, found by name, from either parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvex/host/scene_file/json_document.h"

namespace korvex::scene_file {
namespace {

std::vector<std::string> keys_of(const JsonValue& v) {
    std::vector<std::string> keys;
    for (const auto& m : v.items()) keys.emplace_back(m.key());
    return keys;
}

TEST(JsonDocument, KeepsTheLastOfEachKeyInByteOrderFromEitherParser) {
    // A surrogate escape sends the text to the located parser, which must give the same document.
    for (const std::string extra : {"\"plain\"", "\"\\ud83d\\ude00\""}) {
        SCOPED_TRACE(extra);
        const std::string text = R"({"b": 1, "a": {"y": 1, "x": 2, "y": 3}, "b": 4, "e\u0000": 5, "": 6,
            "sorted": {"a": 1, "b": 2, "b": 3},
            "many": {"q": 1, "p": 2, "o": 3, "n": 4, "m": 5, "l": 6, "k": 7, "j": 8, "i": 9, "h": 10,
                     "g": 11, "f": 12, "e": 13, "d": 14, "c": 15, "b": 16, "a": 17, "q": 18, "a2": 19},
            "s": )" + extra + "}";
        JsonDocument doc;
        Diagnostics errors;
        ASSERT_TRUE(doc.parse(text, "doc.json", errors)) << (errors.empty() ? "" : errors[0].to_string());
        const JsonValue& root = doc.root();
        EXPECT_EQ(keys_of(root), (std::vector<std::string>{"", "a", "b", std::string("e\0", 2), "many", "s", "sorted"}));
        EXPECT_EQ(root["b"].get<std::int64_t>(), 4);
        EXPECT_EQ(root[std::string_view("e\0", 2)].get<std::int64_t>(), 5);
        EXPECT_EQ(root[""].get<std::int64_t>(), 6);
        EXPECT_EQ(keys_of(root["a"]), (std::vector<std::string>{"x", "y"}));
        EXPECT_EQ(root["a"]["y"].get<std::int64_t>(), 3);
        EXPECT_EQ(keys_of(root["sorted"]), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(root["sorted"]["b"].get<std::int64_t>(), 3);
        // More members than a small object holds: sorted, the last "q" kept, every key found.
        const JsonValue& many = root["many"];
        EXPECT_EQ(keys_of(many), (std::vector<std::string>{"a", "a2", "b", "c", "d", "e", "f", "g", "h", "i", "j",
                                                            "k", "l", "m", "n", "o", "p", "q"}));
        EXPECT_EQ(many["q"].get<std::int64_t>(), 18);
        EXPECT_EQ(many["a"].get<std::int64_t>(), 17);
        EXPECT_EQ(many["a2"].get<std::int64_t>(), 19);
        EXPECT_EQ(many.find("r"), nullptr);
        EXPECT_EQ(root.find("c"), nullptr);
        EXPECT_EQ(root["s"].string(), extra == "\"plain\"" ? "plain" : "\xF0\x9F\x98\x80");
    }
}

}  // namespace
}  // namespace korvex::scene_file
