// The parsed document the loader walks: every object's keys once (the last of duplicates), in byte
// order, found by name, from either parser.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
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
        EXPECT_EQ(keys_of(many), (std::vector<std::string>{"a", "a2", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",
                                                           "m", "n", "o", "p", "q"}));
        EXPECT_EQ(many["q"].get<std::int64_t>(), 18);
        EXPECT_EQ(many["a"].get<std::int64_t>(), 17);
        EXPECT_EQ(many["a2"].get<std::int64_t>(), 19);
        EXPECT_EQ(many.find("r"), nullptr);
        EXPECT_EQ(root.find("c"), nullptr);
        EXPECT_EQ(root["s"].string(), extra == "\"plain\"" ? "plain" : "\xF0\x9F\x98\x80");
    }
}

TEST(JsonDocument, ALargeDocumentKeepsEveryValueWhetherItsTextIsKeptOrLetGo) {
    // Large enough to fill blocks of several sizes: values and strings must not overlap there, nor
    // depend on the text once it is let go.
    std::string text = "{\"items\": [";
    constexpr int kItems = 40000;
    const auto long_text = [](int i) {
        return "text " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
    };
    for (int i = 0; i < kItems; ++i) {
        if (i) text += ',';
        text += "{\"name\": \"item" + std::to_string(i) + "\", \"text\": \"" + long_text(i) +
                "\", \"n\": " + std::to_string(i) + ", \"v\": [" + std::to_string(i) + ".5, null, true]}";
    }
    text += "]}";
    ASSERT_GT(text.size(), std::size_t{4} << 20);
    for (const bool let_go : {false, true}) {
        SCOPED_TRACE(let_go ? "text let go" : "text kept");
        JsonDocument doc;
        Diagnostics errors;
        std::string copy = text;
        const bool parsed =
            let_go ? doc.parse(std::move(copy), "big.json", errors) : doc.parse(std::string_view(copy), "big.json", errors);
        ASSERT_TRUE(parsed) << (errors.empty() ? "" : errors[0].to_string());
        if (let_go) EXPECT_TRUE(copy.empty());
        else std::fill(copy.begin(), copy.end(), ' ');  // the caller's text may change once parsed
        const JsonValue& items = doc.root()["items"];
        ASSERT_EQ(items.size(), static_cast<std::size_t>(kItems));
        int wrong = 0;
        for (int i = 0; i < kItems; ++i) {
            const JsonValue& item = items[static_cast<std::size_t>(i)];
            const bool same = keys_of(item) == std::vector<std::string>{"n", "name", "text", "v"} &&
                              item["name"].string() == "item" + std::to_string(i) && item["text"].string() == long_text(i) &&
                              item["n"].get<std::int64_t>() == i && item["v"].size() == 3 &&
                              item["v"][0].get<double>() == i + 0.5 && item["v"][1].is_null() && item["v"][2].get<bool>();
            if (!same && wrong++ < 3) ADD_FAILURE() << "item " << i << " differs";
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(JsonDocument, NumbersReadAsTheLocatedParserReadsThem) {
    // Long mantissas, the ends of the integer ranges and numbers that are not JSON: the same value
    // and type as the located parser gives (nlohmann reads each text here as its reference), or
    // refused as it refuses them.
    const char* const numbers[] = {"0.1000000000000000000000000001",
                                   "666600000000000000149665041851064.2918",
                                   "-1.5e-300",
                                   "1e308",
                                   "-0",
                                   "-0.0",
                                   "3",
                                   "18446744073709551615",
                                   "18446744073709551616",
                                   "9223372036854775808",
                                   "-9223372036854775808",
                                   "-9223372036854775809",
                                   "12345678901234567890123",
                                   "2.5E+3",
                                   "1e400",
                                   "01",
                                   "1.",
                                   "-",
                                   ".5",
                                   "1e",
                                   "+1"};
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        const std::string text = std::string("{\"n\": [") + number + " ]}";
        JsonDocument doc;
        Diagnostics errors;
        const bool parsed = doc.parse(text, "n.json", errors);
        const nlohmann::json reference = nlohmann::json::parse(text, nullptr, false);
        ASSERT_EQ(parsed, !reference.is_discarded());
        if (!parsed) continue;
        EXPECT_EQ(doc.root().dump(), reference.dump());
        EXPECT_EQ(got(doc.root()["n"][0]), got(reference["n"][0]));
    }
}

TEST(JsonDocument, AnyDepthReadsTheSameOnEitherSideOfTheFastParsersLimit) {
    for (const std::size_t depth : {511u, 512u, 513u, 2000u}) {
        SCOPED_TRACE(depth);
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += i % 2 ? "{\"k\": " : "[";
        text += "1.5";
        for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
        JsonDocument doc;
        Diagnostics errors;
        ASSERT_TRUE(doc.parse(text, "deep.json", errors)) << (errors.empty() ? "" : errors[0].to_string());
        EXPECT_EQ(doc.root().dump(), nlohmann::json::parse(text).dump());
    }
}

}  // namespace
}  // namespace korvex::scene_file
