#include "source_tree.h"

#include <gtest/gtest.h>

namespace korvex::lsp {
namespace {

SourceTree read(const std::string& text) { return SourceTree::parse(std::make_shared<const std::string>(text)); }

TEST(SourceTree, PlacesKeysAndValues) {
    const std::string text = R"({"a": [1, "x\"y", {"k": true}], "b\u0041": null})";
    const SourceTree t = read(text);
    const auto a = t.member(t.root(), "a");
    ASSERT_NE(a, SourceTree::kNone);
    EXPECT_EQ(text.substr(t.node(a).begin, t.node(a).end - t.node(a).begin), R"([1, "x\"y", {"k": true}])");
    EXPECT_EQ(t.string_value(t.at_pointer("/a/1")), "x\"y");
    EXPECT_EQ(t.node(t.at_pointer("/a/2/k")).kind, SourceTree::Kind::literal);
    EXPECT_EQ(t.key(t.at_pointer("/bA")), "bA");
    EXPECT_EQ(t.at_pointer("/a/3"), SourceTree::kNone);
    EXPECT_EQ(t.index_in_parent(t.at_pointer("/a/2")), 2u);
    EXPECT_EQ(t.innermost(text.find("true") + 2), t.at_pointer("/a/2/k"));
}

TEST(SourceTree, ReadsHalfTypedText) {
    struct Case {
        const char* text;
        const char* pointer;
        SourceTree::Kind kind;
        const char* value;
    };
    const Case cases[] = {
        // An unterminated string ends at its line's end, and the object goes on.
        {"{\"class\": \"Se\n, \"params\": {}}", "/class", SourceTree::Kind::string, "Se"},
        {"{\"class\": \"Se\n, \"params\": {}}", "/params", SourceTree::Kind::object, ""},
        // A name typed before the brackets it stands in: they still close.
        {"{\"p\": {\"a\": {\"v\": 1}, \"intVa}, \"next\": 2}", "/next", SourceTree::Kind::number, ""},
        {"{\"p\": {\"a\": {\"v\": 1}, \"intVa}, \"next\": 2}", "/p/intVa", SourceTree::Kind::missing, ""},
        {"{\"to\": \"}], \"b\": \"x\"}", "/to", SourceTree::Kind::string, ""},
        // A quote followed by what cannot follow a string opened the next one.
        {"{\"class\": \"Se, \"params\": {}}", "/class", SourceTree::Kind::string, "Se"},
        {"{\"class\": \"Se, \"params\": {}}", "/params", SourceTree::Kind::object, ""},
        {"{\"text\": \"a, b\", \"n\": 1}", "/text", SourceTree::Kind::string, "a, b"},
        // A key without a value yet.
        {"{\"a\": 1, \"to\": }", "/to", SourceTree::Kind::missing, ""},
        {"{\"to\": \n \"next\": 2}", "/next", SourceTree::Kind::number, ""},
        {"{\"to\": \n \"next\": 2}", "/to", SourceTree::Kind::missing, ""},
        // Missing commas and brackets.
        {"{\"a\": [1 2 {\"b\": \"c\"", "/a/2/b", SourceTree::Kind::string, "c"},
        {"[{\"a\": 1}, {\"b\": [2}]", "/1/b/0", SourceTree::Kind::number, ""},
        {"{\"a\": {\"b\": 1]}", "/a/b", SourceTree::Kind::number, ""},
    };
    for (const Case& c : cases) {
        const SourceTree t = read(c.text);
        const auto n = t.at_pointer(c.pointer);
        ASSERT_NE(n, SourceTree::kNone) << c.text << " " << c.pointer;
        EXPECT_EQ(t.node(n).kind, c.kind) << c.text << " " << c.pointer;
        if (c.kind == SourceTree::Kind::string) {
            EXPECT_EQ(t.string_value(n), c.value) << c.text;
        }
    }
}

TEST(SourceTree, ACursorAtTheEndOfAnUnterminatedString) {
    const std::string text = "{\"objects\": [{\"class\": \"Se";
    const SourceTree t = read(text);
    const auto n = t.innermost(text.size());
    ASSERT_NE(n, SourceTree::kNone);
    EXPECT_EQ(t.node(n).kind, SourceTree::Kind::string);
    EXPECT_FALSE(t.node(n).closed);
    EXPECT_EQ(t.key(n), "class");
}

TEST(SourceTree, OneValueFromAnOffset) {
    const std::string text = R"({"objects": [{"name": "A"}, {"name": "B", "x": [1]}, {"name": "C"}]})";
    const std::size_t from = text.find("{\"name\": \"B\"");
    const SourceTree t = SourceTree::parse(std::make_shared<const std::string>(text), from, true);
    ASSERT_EQ(t.node(t.root()).kind, SourceTree::Kind::object);
    EXPECT_EQ(t.member_string(t.root(), "name"), "B");
    EXPECT_EQ(t.node(t.root()).end, text.find(", {\"name\": \"C\""));
}

TEST(SourceTree, DeepNestingIsNoProblem) {
    const std::string text = std::string(200000, '[') + std::string(200000, ']');
    const SourceTree t = read(text);
    EXPECT_EQ(t.size(), 200000u);
}

}  // namespace
}  // namespace korvex::lsp
