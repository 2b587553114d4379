// The convert actions: numbers to text and back the same in every locale, and float to int by a
// rounding mode without undefined conversions.

#include <clocale>
#include <cmath>
#include <limits>

#include "host/runtime_support.h"
#include "korvex/host/actions/convert/bool_to_text.h"
#include "korvex/host/actions/convert/float_to_int.h"
#include "korvex/host/actions/convert/float_to_text.h"
#include "korvex/host/actions/convert/int_to_text.h"
#include "korvex/host/actions/convert/number_text.h"
#include "korvex/host/actions/convert/text_to_float.h"
#include "korvex/host/actions/convert/text_to_int.h"

namespace korvex::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(FloatToTextTest, FixedAndGeneralWithTheirEdges) {
    using F = FloatToText::Format;
    struct Case {
        float value;
        F format;
        int decimals;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {3.14159f, F::fixed, 2, "3.14"},     {2.5f, F::fixed, 0, "2"},          {-0.125f, F::fixed, 3, "-0.125"},
        {1e7f, F::fixed, 1, "10000000.0"},   {3.14159f, F::general, 3, "3.14"}, {12345678.0f, F::general, 3, "1.23e+07"},
        {0.1f, F::general, 0, "0.1"},        {kNaN, F::fixed, 2, "NaN"},        {-kInf, F::general, 2, "-Infinity"},
        {1.5f, F::fixed, 99, "1.500000000"},  // a bound variable beyond the range is held to 9
    };
    // A locale with a decimal comma must not change the text.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToText::write(c.value, c.format, c.decimals), c.expected);
    }
    if (previous) std::setlocale(LC_NUMERIC, "C");
}

TEST(TextToNumberTest, AcceptsNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<int> as_int;
        std::optional<float> as_float;
    };
    const std::vector<Case> cases = {
        {"42", 42, 42.0f},
        {" -7 ", -7, -7.0f},
        {"+3", 3, 3.0f},
        {"2147483647", 2147483647, 2147483647.0f},
        {"2147483648", std::nullopt, 2147483648.0f},
        {"3.5", std::nullopt, 3.5f},
        {"1e3", std::nullopt, 1000.0f},
        {"", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"1e99", std::nullopt, std::nullopt},
        {"3,5", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_int_text(c.text), c.as_int);
        EXPECT_EQ(parse_float_text(c.text), c.as_float);
    }
}

TEST(FloatToIntTest, RoundingModesAndValuesThatDoNotFit) {
    using R = FloatToInt::Rounding;
    struct Case {
        float value;
        R rounding;
        std::optional<int> expected;
    };
    const std::vector<Case> cases = {
        {2.5f, R::nearest, 3},
        {-2.5f, R::nearest, -3},
        {2.5f, R::nearestEven, 2},
        {3.5f, R::nearestEven, 4},
        {-1.5f, R::floor, -2},
        {-1.5f, R::ceiling, -1},
        {-1.9f, R::truncate, -1},
        {kNaN, R::nearest, std::nullopt},
        {3e9f, R::floor, std::nullopt},
        {-2147483648.0f, R::truncate, std::numeric_limits<int>::min()},
        {2147483648.0f, R::truncate, std::nullopt},
        {-kInf, R::ceiling, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + *FloatToInt::rounding_type().name_of(static_cast<int>(c.rounding)));
        EXPECT_EQ(FloatToInt::convert(c.value, c.rounding), c.expected);
    }
}

TEST_F(RuntimeTest, ConvertActionsStoreOrSendTheirErrorEvent) {
    StateMachine& m = machine();
    Variable& score = m.add_variable(Variable("score", Kind::Int));
    Variable& label = m.add_variable(Variable("label", Kind::Text));
    Variable& flag = m.add_variable(Variable("flag", Kind::Text));
    Variable& parsed = m.add_variable(Variable("parsed", Kind::Int));
    parsed.set_value(9);
    score.set_value(-42);
    State& run = m.add_state("Run");
    m.add_transition(run, "BAD", m.add_state("Bad"));
    auto& it = m.add_action<IntToText>(run);
    it.intValue.bind(&score);
    it.storeResult.bind(&label);
    auto& bt = m.add_action<BoolToText>(run);
    bt.boolValue = true;
    bt.storeResult.bind(&flag);
    auto& ti = m.add_action<TextToInt>(run);
    ti.textValue = Text(u"forty");
    ti.storeResult.bind(&parsed);
    ti.errorEvent = EventParam("BAD");
    world_->step();
    EXPECT_EQ(label.get<Text>(), Text(u"-42"));
    EXPECT_EQ(flag.get<Text>(), Text(u"true"));
    EXPECT_EQ(parsed.get<int>(), 9);
    EXPECT_EQ(state_of(m), "Bad");
}

// Texts longer than a string's inline buffer, written every frame: each keeps its variable's
// buffer (a text written anew would be a new allocation, at another address), and a none text
// stays none.
TEST_F(RuntimeTest, NumbersToTextKeepTheVariablesBuffer) {
    StateMachine& m = machine();
    Variable& ints = m.add_variable(Variable("ints", Kind::Text));
    Variable& floats = m.add_variable(Variable("floats", Kind::Text));
    Variable& bools = m.add_variable(Variable("bools", Kind::Text));
    Variable& none = m.add_variable(Variable("none", Kind::Text));
    State& run = m.add_state("Run");
    auto& it = m.add_action<IntToText>(run);
    it.intValue = -2147483647 - 1;
    it.storeResult.bind(&ints);
    auto& ft = m.add_action<FloatToText>(run);
    ft.floatValue = 123456.789f;
    ft.decimals = 4;
    ft.storeResult.bind(&floats);
    auto& bt = m.add_action<BoolToText>(run);
    bt.boolValue = true;
    bt.trueText = Text(u"the switch is on");
    bt.storeResult.bind(&bools);
    auto& bn = m.add_action<BoolToText>(run);
    bn.falseText.set_none();
    bn.storeResult.bind(&none);
    for (auto* a : std::initializer_list<RepeatingAction*>{&it, &ft, &bt, &bn}) a->everyFrame = true;
    world_->step();
    const char16_t* buffers[] = {ints.get<Text>().view().data(), floats.get<Text>().view().data(),
                                 bools.get<Text>().view().data()};
    world_->step();  // one frame: a new text would be made while the old one still stands
    EXPECT_EQ(ints.get<Text>(), Text(u"-2147483648"));
    EXPECT_EQ(floats.get<Text>(), Text(u"123456.7891"));
    EXPECT_EQ(bools.get<Text>(), Text(u"the switch is on"));
    EXPECT_TRUE(none.get<Text>().is_none());
    EXPECT_EQ(ints.get<Text>().view().data(), buffers[0]);
    EXPECT_EQ(floats.get<Text>().view().data(), buffers[1]);
    EXPECT_EQ(bools.get<Text>().view().data(), buffers[2]);
}

}  // namespace
}  // namespace korvex::test
