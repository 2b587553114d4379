// ConvertStringToVector3 and its compiled format: the anchored match with three named groups,
// hostile formats, and the action's hooks and error lines in a scene.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"
#include "korvex/spatial/convert_string_to_vector3.h"
#include "korvex/spatial/vector3_format.h"

#include "spatial_support.h"

namespace korvex::test {
namespace {

// The value expected for numbers too large for a float, whose largest finite value is about
// 3.4e38.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Held as a string so that it fits the format column of the table; it is also what the action uses
// when the scene gives no format.
const std::u16string kDefault(ConvertStringToVector3::kDefaultFormat);

TEST(Vector3Format, ParsesTheShapeTheFormatDescribesFromTheStartOfTheText) {
    const struct {
        std::u16string format;
        std::u16string source;
        Vector3 expected;
    } cases[] = {
        {kDefault, u"Vector3(1.5,-2,3e2)", {1.5f, -2, 300}},
        {kDefault, u"  Vector3(1,2,3) and more words", {1, 2, 3}},
        {kDefault, u"Vector3(1, 2, 3)", {0, 0, 0}},    // no room for the blanks
        {kDefault, u"v = Vector3(1,2,3)", {0, 0, 0}},  // anchored at the start
        {kDefault, u"", {0, 0, 0}},
        {u"[x] [y] [z]", u"4 5 6", {4, 5, 6}},
        {u"[x],[y]", u"7,8", {7, 8, 0}},
        {u"[y] [x]", u"1 2", {2, 1, 0}},
        {u"[x]", u"5.", {5, 0, 0}},
        {u"[x]", u".5", {0.5f, 0, 0}},
        {u"[x]", u"+.25E+1", {2.5f, 0, 0}},
        {u"[x]", u"\u2003\t7", {7, 0, 0}},  // \s takes Unicode white space
        {u"[x]", u"1e39", {kInf, 0, 0}},    // beyond single precision
        {u"[x]", u"-1e39", {-kInf, 0, 0}},
        {u"[x]", u"1e-50", {0, 0, 0}},
        {u"[x],[x]", u"1,2", {2, 0, 0}},          // a repeated placeholder: the last one counts
        {u"(?:[x]|y=[y])!", u"y=4!", {0, 4, 0}},  // a group that took no part is 0
        {u"\\u0056[x]", u"V9", {9, 0, 0}},        // \uhhhh escapes
        {u"", u"anything", {0, 0, 0}},
        {u"[x]",
         u"\xD800"
         u"1",
         {0, 0, 0}},  // an unpaired surrogate is a character like any other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.format) + " on " + utf16_to_utf8(c.source));
        const Vector3Format format(c.format);
        ASSERT_TRUE(format.valid()) << format.error();
        const Vector3Format::Result r = format.parse(c.source);
        EXPECT_EQ(r.value, c.expected);
        EXPECT_EQ(r.error, "");
    }
}

TEST(Vector3Format, TheExpressionReplacesThePlaceholdersBehindTheAnchor) {
    const std::u16string n(Vector3Format::kNumber);
    EXPECT_EQ(Vector3Format::expression(u"[z]([y]) [x]"), u"^\\s*(?<z>" + n + u")((?<y>" + n + u")) (?<x>" + n + u")");
    EXPECT_EQ(Vector3Format::expression(u"[[x]]x] [X]"), u"^\\s*[(?<x>" + n + u")]x] [X]");
}

TEST(Vector3Format, FailuresGiveZeroAndOneClearMessage) {
    // Offsets count in the format as the user wrote it, not in the longer expanded expression:
    // Vector3([x] has 11 characters, so offset 11 is its end.
    const struct {
        std::u16string format;
        std::u16string source;
        std::string message;
    } cases[] = {
        {u"Vector3([x]", u"Vector3(1",
         "format \"Vector3([x]\" is not a valid expression (missing closing parenthesis at offset 11 of the "
         "format); the vector is (0, 0, 0)"},
        {u"[x]*+[", u"1", "is not a valid expression (missing terminating ] for character class at offset 6"},
        {u"[x]{2,1}", u"1", "numbers out of order in {} quantifier at offset 7 of the format"},
        {u"(*UTF)[x]", u"1", "is not a valid expression"},
        // Catastrophic backtracking stops at the match limit.
        {u"(a*)*[bc]", std::u16string(40, u'a') + u"!",
         "matching against format \"(a*)*[bc]\" failed (match limit exceeded); the vector is (0, 0, 0)"},
        {u"(?<x>abc)", u"abc", "group \"x\" of format \"(?<x>abc)\" captured \"abc\", which is not a number; x is 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.format));
        const Vector3Format format(c.format);
        // parse is called without asking valid() first. For an invalid format it has to return
        // zero and the compile message, not attempt a match.
        const Vector3Format::Result r = format.parse(c.source);
        EXPECT_EQ(r.value, Vector3::zero());
        // A substring test lets a row give just the part of the message that matters.
        EXPECT_THAT(r.error, testing::HasSubstr(c.message));
    }
}

/// A scene with one machine: "Parse" runs the action on the variables text, shape and v.
class ConvertStringToVector3Scene : public BehaviourWorld {
protected:
    ConvertStringToVector3Scene() : BehaviourWorld(spatial_registry()) {}

    StateMachine& load(const std::string& params) {
        const std::string scene = R"J({"format": "korvex-scene", "version": 1, "objects": [{"name": "P", "machines": [{
            "name": "M",
            "variables": [{"name": "text", "type": "text", "value": "Vector3(1,2,3)"},
                          {"name": "shape", "type": "text", "value": "[x];[y];[z]"},
                          {"name": "v", "type": "vector", "value": [9, 9, 9]}],
            "states": [{"name": "Parse", "actions": [{"class": "ConvertStringToVector3", "params": {
                "source": {"var": "text"}, "storeResult": {"var": "v"})J" +
                                  params + R"J(}}]}]}]}]})J";
        const LoadResult loaded = load_text(scene, "parse.json");
        EXPECT_TRUE(loaded.ok()) << first_error(loaded);
        return *world_->machines().at(0);
    }
    static Vector3 result(StateMachine& m) { return m.find_variable("v")->get<Vector3>(); }
    static Text& variable(StateMachine& m, const char* name) { return m.find_variable(name)->get<Text>(); }
    ConvertStringToVector3& action(StateMachine& m) {
        return dynamic_cast<ConvertStringToVector3&>(*m.active_state()->actions().at(0));
    }
};

TEST_F(ConvertStringToVector3Scene, TheResetFormatParsesOnEntryAndFinishes) {
    StateMachine& m = load("");
    world_->step();
    EXPECT_EQ(result(m), Vector3(1, 2, 3));
    EXPECT_TRUE(action(m).finished());
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(ConvertStringToVector3Scene, EveryFrameFollowsTheSourceAndTheFormat) {
    StateMachine& m = load(R"(, "format": {"var": "shape"}, "everyFrame": true)");
    variable(m, "text") = Text(u"4;5;6");
    world_->step();
    EXPECT_EQ(result(m), Vector3(4, 5, 6));
    variable(m, "text") = Text(u"7;8;9");
    world_->step();
    EXPECT_EQ(result(m), Vector3(7, 8, 9));
    variable(m, "shape") = Text(u"[x]");
    world_->step();
    EXPECT_EQ(result(m), Vector3(7, 0, 0));
    variable(m, "text").set_none();  // none reads as empty text
    world_->step();
    EXPECT_EQ(result(m), Vector3::zero());
    EXPECT_FALSE(action(m).finished());
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(ConvertStringToVector3Scene, AnInvalidFormatLogsOnceUntilItsMessageChanges) {
    StateMachine& m = load(R"(, "format": {"var": "shape"}, "everyFrame": true)");
    variable(m, "shape") = Text(u"([x]");
    for (int i = 0; i < 3; ++i) world_->step();
    EXPECT_EQ(result(m), Vector3::zero());
    ASSERT_EQ(log_->lines.size(), 1u);
    EXPECT_EQ(log_->lines[0].level, LogLevel::Error);
    EXPECT_THAT(log_->lines[0].text, testing::HasSubstr("format \"([x]\" is not a valid expression"));

    variable(m, "shape") = Text(u"[x]+(");
    world_->step();
    variable(m, "shape") = Text(u"[x]");
    world_->step();
    EXPECT_EQ(result(m), Vector3::zero());  // "Vector3(1,2,3)" does not start with a number
    ASSERT_EQ(log_->lines.size(), 2u);
    EXPECT_THAT(log_->lines[1].text, testing::HasSubstr("format \"[x]+(\""));
}

}  // namespace
}  // namespace korvex::test
