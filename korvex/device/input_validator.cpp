/*
 * Rewrites a text field's content every frame through a filter that judges one code unit at a
 * time. The update hook resolves the object and its field, filter copies the kept units into the
 * scratch text, and exchange_text trades that text with the field's. keeps makes the decision,
 * from a table for ASCII and from ICU's general categories beyond it.
 */
#include "korvex/device/input_validator.h"

#include <unicode/uchar.h>

#include <array>
#include <string>

#include "korvex/host/core/null_reference_error.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/ui/text_input_field.h"

namespace korvex {

namespace {
constexpr std::uint32_t kLetterMask = U_GC_LU_MASK | U_GC_LL_MASK | U_GC_LT_MASK | U_GC_LM_MASK | U_GC_LO_MASK;

// ASCII is most of what players type: its answers come from a table, the rest from ICU.
constexpr std::array<bool, 128> kAsciiKept = [] {
    std::array<bool, 128> kept{};
    for (char c = 'A'; c <= 'Z'; ++c) kept[static_cast<unsigned char>(c)] = true;
    for (char c = 'a'; c <= 'z'; ++c) kept[static_cast<unsigned char>(c)] = true;
    kept['\''] = true;
    kept[' '] = true;
    return kept;
}();
}  // namespace

void InputValidator::describe(Fields& fields) {
    fields.add("inputField", inputField,
               {.help = "the object whose TextInputField is kept to letters, apostrophes and spaces",
                .unset_warning = "every frame fails with a null reference"});
}

void InputValidator::check_references(std::vector<FieldProblem>& problems) const {
    // A none reference adds no problem here; only an object without the field does.
    if (const GameObject* g = inputField.get(); g && !g->get_component<TextInputField>())
        problems.push_back({"inputField", "\"" + object_path(*g) + "\" has no TextInputField"});
}

bool InputValidator::keeps(char16_t unit) {
    // The bound keeps the table index below 128. U+00E9, for example, goes on to ICU and is kept
    // as a lowercase letter.
    if (unit < kAsciiKept.size()) return kAsciiKept[unit];
    return (U_GET_GC_MASK(static_cast<UChar32>(unit)) & kLetterMask) != 0;
}

void InputValidator::filter(std::u16string_view in, std::u16string& out) {
    // Sizing to the input first makes every write below valid, since n never passes the number of
    // units read.
    out.resize(in.size());
    std::size_t n = 0;
    for (const char16_t unit : in) {
        out[n] = unit;
        // A rejected unit leaves n in place, so the next one overwrites it: "a1b" writes a, then
        // 1, then b over the 1, and ends with n at 2.
        n += keeps(unit) ? 1 : 0;
    }
    out.resize(n);
}

void InputValidator::on_update() {
    GameObject* g = inputField.get();
    if (!g) throw NullReferenceError("InputValidator.inputField is none");
    TextInputField* field = g->get_component<TextInputField>();
    if (!field) throw NullReferenceError("InputValidator.inputField: \"" + object_path(*g) + "\" has no TextInputField");
    filter(field->text().view(), scratch_.units());
    field->exchange_text(scratch_);
}

}  // namespace korvex
