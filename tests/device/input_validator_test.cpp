// The input filter with real ICU categories, run by the frame loop: letters of every script,
// apostrophes and spaces stay in their order; digits, hyphens, punctuation and both halves of a
// letter outside the Basic Multilingual Plane go; the text is set every frame.

#include <gtest/gtest.h>

#include <string>

#include "bridges_support.h"
#include "korvex/device/input_validator.h"
#include "korvex/host/ui/text_input_field.h"

namespace korvex::test {
namespace {

const std::string kFieldScene = scene_of(
    R"({"name": "Name", "components": [{"class": "TextInputField"}, {"class": "InputValidator", "fields": {"inputField": "Name"}}]})");

class InputValidatorTest : public DeviceWorld {
protected:
    TextInputField& field() { return component<TextInputField>("Name"); }
    /// The field's text after one frame with `text` in it.
    std::u16string filtered(std::u16string text) {
        field().set_text(Text(std::move(text)));
        world_->step();
        return std::u16string(field().text().view());
    }
};

TEST_F(InputValidatorTest, KeepsLettersOfEveryScriptApostrophesAndSpaces) {
    load(kFieldScene);
    struct Case {
        const char* name;
        std::u16string in, out;
    };
    const Case cases[] = {
        {"ASCII with digits and a hyphen", u"Jean-Luc O'Brien 42", u"JeanLuc O'Brien "},
        {"accented", u"Zoë Ångström-3", u"Zoë Ångström"},
        {"Cyrillic", u"Жанна д'Арк 1412", u"Жанна д'Арк "},
        {"CJK and kana", u"山田 たろう 7号", u"山田 たろう 号"},
        {"title case and modifier letters", u"ǅemal ʰa", u"ǅemal ʰa"},
        {"Arabic and Hebrew letters, Arabic-Indic digits", u"علي ٣ דוד", u"علي  דוד"},
        {"punctuation, symbols, other spaces", u"a.b,c!d?e_f\u00A0g\u2019h\th\n", u"abcdefghh"},
        {"a letter outside the BMP (both halves)", u"x\U0001D400y\U00020000z", u"xyz"},
        {"lone surrogates",
         u"a\xD800"
         u"b\xDC00",
         u"ab"},
        {"empty", u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(filtered(c.in), c.out) << c.name;
}

TEST_F(InputValidatorTest, ANoneTextBecomesEmpty) {
    load(kFieldScene);
    field().set_text(Text::none());
    world_->step();
    EXPECT_EQ(field().text(), Text::empty_text());
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(InputValidatorTest, AnUnsetFieldFailsEachFrameAndAFieldlessObjectIsALoadError) {
    load(scene_of(R"({"name": "Name", "components": [{"class": "InputValidator"}]})"));
    world_->run(3);
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "exception: unhandled exception in per-frame hook of InputValidator on \"Name\": null reference: "
              "InputValidator.inputField is none");
    EXPECT_EQ(world_->frame(), 3u);

    EXPECT_NE(
        load_error(
            scene_of(R"({"name": "Name", "components": [{"class": "InputValidator", "fields": {"inputField": "Other"}}]},
                                     {"name": "Other"})"))
            .find("/objects/0/components/0/fields/inputField: \"Other\" has no TextInputField"),
        std::string::npos);
}

}  // namespace
}  // namespace korvex::test
