// Editing JSON in place: replaced values and added members, every other byte kept.

#include <gtest/gtest.h>

#include "korvex/host/scene_file/json_source_edit.h"

namespace korvex {
namespace {

using json = nlohmann::json;

TEST(JsonSourceEdit, EditsInPlaceAndKeepsTheRest) {
    struct Case {
        const char* name;
        const char* source;
        const char* pointer;
        json value;
        const char* expected;
    };
    const Case cases[] = {
        {"replace", "{ \"a\" : 1 ,\"b\":[true,  null]}", "/b/1", "x", "{ \"a\" : 1 ,\"b\":[true,  \"x\"]}"},
        {"replace an object", "{\"a\": {\"deep\": [1]}, \"z\": 0}", "/a", json::array({2}), "{\"a\": [2], \"z\": 0}"},
        {"add to a one-line object", "{\"a\": 1}", "/b", 2, "{\"a\": 1, \"b\": 2}"},
        {"add to an empty object", "{\"o\": {}}", "/o/k", "v", "{\"o\": {\"k\": \"v\"}}"},
        {"add on its own line", "{\n    \"a\": 1\n}\n", "/b", 2, "{\n    \"a\": 1,\n    \"b\": 2\n}\n"},
        {"add a missing object", "{\"c\": {\"x\": 0}}", "/c/fields/k", 1, "{\"c\": {\"x\": 0, \"fields\": {\"k\":1}}}"},
        {"escaped key", "{\"a/b~\": 0}", "/a~1b~0", 1, "{\"a/b~\": 1}"},
        {"a key given twice: the last counts", "{\"a\": 1, \"a\": 2}", "/a", 3, "{\"a\": 1, \"a\": 3}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonSourceEdit edit(c.source);
        edit.set(json::json_pointer(c.pointer), c.value);
        EXPECT_EQ(edit.result(), c.expected);
    }
}

TEST(JsonSourceEdit, SeveralMembersAddedToOneObjectKeepTheirOrder) {
    JsonSourceEdit edit("{\n  \"f\": {\n  }\n}");
    edit.set(json::json_pointer("/f/a"), json(1));
    edit.set(json::json_pointer("/f/b"), json(2));
    // Comparing parsed values leaves the whitespace open, but nlohmann::json sorts object keys, so
    // this cannot show the order. The positions in the text are compared for that.
    EXPECT_EQ(json::parse(edit.result()), json::parse(R"({"f": {"a": 1, "b": 2}})"));
    EXPECT_LT(edit.result().find("\"a\""), edit.result().find("\"b\""));
}

TEST(JsonSourceEdit, RefusesWhatItCannotEdit) {
    // The source is parsed in the constructor, so a truncated text throws before any edit is made.
    EXPECT_THROW(JsonSourceEdit("{\"a\": "), json::parse_error);
    JsonSourceEdit edit("{\"list\": [1]}");
    // The key x is no index into an array, so there is no element to replace and no member to add.
    EXPECT_THROW(edit.set(json::json_pointer("/list/x"), json(1)), std::invalid_argument);
}

}  // namespace
}  // namespace korvex
