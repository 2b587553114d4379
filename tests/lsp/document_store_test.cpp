#include "document_store.h"

#include <gtest/gtest.h>

namespace korvex::lsp {
namespace {

nlohmann::json edit(std::size_t line, std::size_t from, std::size_t to, const std::string& text) {
    return {{"range", {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}}},
            {"text", text}};
}

TEST(DocumentStore, BoundsTheDocuments) {
    DocumentStore store(16);
    std::string refused;
    EXPECT_FALSE(store.open("file:///big.json", std::string(17, 'x'), 1, refused));
    EXPECT_NE(refused.find("17 bytes, more than the 16 bytes"), std::string::npos) << refused;
    EXPECT_EQ(store.find("file:///big.json"), nullptr);
    ASSERT_TRUE(store.open("file:///a.json", "0123456789", 1, refused));
    refused.clear();
    EXPECT_FALSE(store.change("file:///a.json", 2, nlohmann::json::array({edit(0, 10, 10, "0123456")}), refused));
    EXPECT_FALSE(refused.empty());
    EXPECT_EQ(store.find("file:///a.json")->doc.text(), "0123456789");
    // A document that is not open: refused without a message.
    refused.clear();
    EXPECT_FALSE(store.change("file:///none.json", 2, nlohmann::json::array({edit(0, 0, 0, "x")}), refused));
    EXPECT_TRUE(refused.empty());
}

TEST(DocumentStore, AppliesEditsInOrderAndKnowsWhereTheTextChanged) {
    DocumentStore store(1024);
    std::string refused;
    // "\xF0\x9F\x9A\xAA" is two UTF-16 units.
    ASSERT_TRUE(store.open("file:///a.json", "{\"a\": \"\xF0\x9F\x9A\xAA x\",\n \"b\": 1}", 1, refused));
    ASSERT_NE(store.current("file:///a.json"), nullptr);
    EXPECT_EQ(store.latest("file:///a.json").second, store.find("file:///a.json")->doc.text().size());
    const auto changes = nlohmann::json::array({edit(1, 2, 3, "c"), edit(0, 10, 11, "y")});
    ASSERT_TRUE(store.change("file:///a.json", 2, changes, refused));
    EXPECT_EQ(store.find("file:///a.json")->doc.text(), "{\"a\": \"\xF0\x9F\x9A\xAA y\",\n \"c\": 1}");
    // The earliest edit since the last reading.
    EXPECT_EQ(store.latest("file:///a.json").second, 12u);
    const auto now = store.current("file:///a.json");
    EXPECT_EQ(now->version, 2);
    EXPECT_EQ(now->tree.member_string(now->tree.root(), "a"), "\xF0\x9F\x9A\xAA y");
    EXPECT_EQ(store.current("file:///a.json"), now);
}

TEST(DocumentStore, AReadingOfAnOlderTextIsNotTakenForTheCurrentOne) {
    // The client's versions do not grow here: the store tells the texts apart by itself.
    DocumentStore store(1024);
    std::string refused;
    ASSERT_TRUE(store.open("file:///a.json", "{\"a\": 1,\n \"b\": 2}", 0, refused));
    // The checking thread takes the text, and an edit comes before its reading is kept.
    const auto snapshot = store.snapshot("file:///a.json");
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(store.change("file:///a.json", 0, nlohmann::json::array({edit(1, 6, 7, "3")}), refused));
    const auto old = std::make_shared<const Analysis>(
        analyse(std::make_shared<const std::string>(snapshot->text), snapshot->version, snapshot->generation));
    ASSERT_TRUE(store.adopt("file:///a.json", old));
    EXPECT_EQ(store.latest("file:///a.json").second, 15u);
    const auto now = store.current("file:///a.json");
    EXPECT_NE(now, old);
    EXPECT_EQ(now->text.text(), "{\"a\": 1,\n \"b\": 3}");
}

TEST(DocumentStore, FileUrisAsLabels) {
    EXPECT_EQ(uri_label("file:///home/a%20b/scene.json"), "/home/a b/scene.json");
    EXPECT_EQ(uri_label("untitled:Untitled-1"), "untitled:Untitled-1");
}

}  // namespace
}  // namespace korvex::lsp
