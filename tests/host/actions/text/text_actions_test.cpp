// The text actions, loaded from scene JSON and run over frames.

#include <string>
#include <utility>
#include <vector>

#include "host/actions/action_scene.h"

namespace korvex::test {
namespace {

class TextActions : public ActionScene {};

struct TextCase {
    const char* name;
    std::string action;  // the action's JSON; the machine has text variables a, b, out, int n, bool yes, text[] list
    std::vector<std::pair<const char*, const char*>> expected;  // variable, its dump JSON after one frame
    const char* state = "Done";
};

constexpr const char* kVariables = R"({"name": "a", "type": "text", "value": "a,b,,c"},
    {"name": "b", "type": "text", "value": "x"}, {"name": "out", "type": "text", "value": "old"},
    {"name": "n", "type": "int", "value": -1}, {"name": "yes", "type": "bool"},
    {"name": "list", "type": "text[]", "value": ["α", null, "😀"]}, {"name": "none", "type": "text"},
    {"name": "f1", "type": "text", "value": "{0}+{2}"}, {"name": "f2", "type": "text", "value": "{99999999999999}{x}}"})";

TEST_F(TextActions, EachActionOverItsEdgeCases) {
    const std::vector<TextCase> cases = {
        {"build from constants and variables",
         R"({"class": "BuildText", "params": {"parts": ["[", {"var": "b"}, {"var": "none"}, "]"], "separator": "-",
             "storeResult": {"var": "out"}}})",
         {{"out", R"("[-x--]")"}}},
        {"build with no parts is empty",
         R"({"class": "BuildText", "params": {"storeResult": {"var": "out"}}})",
         {{"out", R"("")"}}},
        {"build that reads its own result appends",
         R"({"class": "BuildText", "params": {"parts": [{"var": "out"}, {"var": "out"}], "storeResult": {"var": "out"}}})",
         {{"out", R"("oldold")"}}},
        {"format fills placeholders in any order, repeated, with escaped braces",
         R"({"class": "FormatText", "params": {"format": "{1}{{{0}}}{1}", "arguments": [{"var": "b"}, "y"],
             "storeResult": {"var": "out"}}})",
         {{"out", R"("y{x}y")"}}},
        {"format: a placeholder past the arguments stays as written and sends the error event",
         R"({"class": "FormatText", "params": {"format": {"var": "f1"}, "arguments": ["z"], "storeResult": {"var": "out"},
             "errorEvent": "BAD"}})",
         {{"out", R"("z+{2}")"}},
         "Bad"},
        {"format: an unmatched brace and a huge index are errors, not crashes",
         R"({"class": "FormatText", "params": {"format": {"var": "f2"}, "storeResult": {"var": "out"},
             "errorEvent": "BAD"}})",
         {{"out", R"("{99999999999999}{x}")"}},
         "Bad"},
        {"length counts a surrogate pair once",
         R"({"class": "TextLength", "params": {"text": "a😀b", "storeResult": {"var": "n"}}})",
         {{"n", "3"}}},
        {"length of none is 0",
         R"({"class": "TextLength", "params": {"text": {"var": "none"}, "storeResult": {"var": "n"}}})",
         {{"n", "0"}}},
        {"contains",
         R"({"class": "TextContains", "params": {"text": {"var": "a"}, "search": ",,", "storeResult": {"var": "yes"},
             "trueEvent": "YES", "falseEvent": "NO"}})",
         {{"yes", "true"}},
         "Yes"},
        {"every text contains the empty text",
         R"({"class": "TextContains", "params": {"text": {"var": "none"}, "search": "", "storeResult": {"var": "yes"}}})",
         {{"yes", "true"}}},
        {"starts with",
         R"({"class": "TextStartsWith", "params": {"text": {"var": "a"}, "search": "a,b", "storeResult": {"var": "yes"}}})",
         {{"yes", "true"}}},
        {"a longer text does not end a shorter one",
         R"({"class": "TextEndsWith", "params": {"text": "c", "search": ",,c", "storeResult": {"var": "yes"},
             "trueEvent": "YES", "falseEvent": "NO"}})",
         {{"yes", "false"}},
         "No"},
        {"replace every occurrence without rescanning the replacement",
         R"({"class": "ReplaceText", "params": {"text": "aaa", "search": "a", "replacement": "aa", "storeResult": {"var": "out"}}})",
         {{"out", R"("aaaaaa")"}}},
        {"replace with an empty search leaves the text",
         R"({"class": "ReplaceText", "params": {"text": {"var": "a"}, "search": "", "replacement": "!", "storeResult": {"var": "out"}}})",
         {{"out", R"("a,b,,c")"}}},
        {"upper case may lengthen the text",
         R"({"class": "ChangeTextCase", "params": {"text": "straße ǆ ﬁ", "storeResult": {"var": "out"}}})",
         {{"out", R"("STRASSE Ǆ FI")"}}},
        {"lower case ignores the device's language: I is i, İ keeps its dot",
         R"({"class": "ChangeTextCase", "params": {"text": "IİΣ𐐀", "toCase": "lower", "storeResult": {"var": "out"}}})",
         {{"out", "\"ii\u0307\u03c3\U00010428\""}}},
        {"split keeps empty pieces between separators",
         R"({"class": "SplitText", "params": {"text": {"var": "a"}, "storeArray": {"var": "list"}}})",
         {{"list", R"(["a","b","","c"])"}}},
        {"split of an empty text is an empty array",
         R"({"class": "SplitText", "params": {"text": "", "storeArray": {"var": "list"}}})",
         {{"list", "[]"}}},
        {"split into characters keeps surrogate pairs whole",
         R"({"class": "SplitText", "params": {"text": "a😀", "separator": "", "storeArray": {"var": "list"}}})",
         {{"list", R"(["a","😀"])"}}},
        {"join reads none elements as empty",
         R"({"class": "JoinText", "params": {"array": {"var": "list"}, "separator": "/", "storeResult": {"var": "out"}}})",
         {{"out", R"("α//😀")"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string more = R"(, {"name": "Yes"}, {"name": "No"}, {"name": "Bad"})";
        std::string action = c.action;
        // Each event goes to the state of its name.
        const LoadResult loaded = load_objects(
            machine_object(kVariables,
                           R"({"name": "Run", "actions": [)" + action +
                               R"(], "transitions": [{"event": "FINISHED", "to": "Done"}, {"event": "YES", "to": "Yes"},
                    {"event": "NO", "to": "No"}, {"event": "BAD", "to": "Bad"}]}, {"name": "Done"})" +
                               more,
                           R"(["YES", "NO", "BAD"])"));
        ASSERT_TRUE(loaded.ok()) << first_error(loaded);
        world_->step();
        for (const auto& [name, json] : c.expected) EXPECT_EQ(value(name), json) << name;
        EXPECT_EQ(state(), c.state);
    }
}

TEST_F(TextActions, FormatErrorsAreLoggedOncePerDistinctMessage) {
    const LoadResult loaded = load_action(
        R"({"name": "f", "type": "text", "value": "{1}"}, {"name": "out", "type": "text"})",
        R"({"class": "FormatText", "params": {"format": {"var": "f"}, "arguments": ["a"], "storeResult": {"var": "out"},
            "everyFrame": true}})");
    ASSERT_TRUE(loaded.ok()) << first_error(loaded);
    for (int i = 0; i < 3; ++i) world_->step();
    EXPECT_EQ(log_->lines.size(), 1u) << log_text();
    EXPECT_THAT(log_text(), testing::HasSubstr("format \"{1}\": placeholder {1} has no argument (1 given)"));
    m().find_variable("f")->get<Text>() = Text(u"{0}");
    world_->step();
    EXPECT_EQ(value("out"), R"("a")");
    m().find_variable("f")->get<Text>() = Text(u"{1}");
    world_->step();
    EXPECT_EQ(log_->lines.size(), 2u) << log_text();  // the error came back after a good frame
}

TEST_F(TextActions, AConstantFormatWithAnErrorIsRefusedAtLoad) {
    const LoadResult loaded = load_action(R"({"name": "out", "type": "text"})",
                                          R"({"class": "FormatText", "params": {"format": "{0} of {1}", "arguments": ["a"],
                                              "storeResult": {"var": "out"}}})");
    EXPECT_THAT(first_error(loaded),
                testing::HasSubstr("params/format: format \"{0} of {1}\": placeholder {1} has no argument (1 given)"));
}

TEST_F(TextActions, EveryFrameFollowsItsSourcesAndTheLoaderChecksKinds) {
    const LoadResult loaded = load_action(
        R"({"name": "t", "type": "text", "value": "ab"}, {"name": "out", "type": "text"})",
        R"({"class": "ChangeTextCase", "params": {"text": {"var": "t"}, "storeResult": {"var": "out"}, "everyFrame": true}})");
    ASSERT_TRUE(loaded.ok()) << first_error(loaded);
    world_->step();
    EXPECT_EQ(value("out"), R"("AB")");
    m().find_variable("t")->get<Text>() = Text(u"ß");
    world_->step();
    EXPECT_EQ(value("out"), R"("SS")");
    EXPECT_EQ(state(), "Run");

    const LoadResult wrong =
        load_action(R"({"name": "n", "type": "int"}, {"name": "out", "type": "text[]"})",
                    R"({"class": "SplitText", "params": {"text": {"var": "n"}, "storeArray": {"var": "out"}}})");
    EXPECT_THAT(first_error(wrong), testing::HasSubstr("variable \"n\" is an int"));
}

}  // namespace
}  // namespace korvex::test
