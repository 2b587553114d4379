#pragma once
// Keeps a text input field down to letters, apostrophes and spaces. Each frame it walks the field's
// text one UTF-16 code unit at a time and keeps a unit whose Unicode general category is a letter
// (Lu, Ll, Lt, Lm, Lo: any script), or that is "'" or " "; then it sets the field's text to the kept
// units in their order, every frame, also when nothing was removed. Each half of a surrogate pair is
// tested alone and neither is a letter, so a letter outside the Basic Multilingual Plane goes.
//
// The field's buffer is swapped with one of the component's own, so a frame allocates nothing
// once both have grown to the text's length. `inputField` names the object carrying the
// TextInputField; the loader checks that an authored one does. At run time a none or stale
// reference, or an object without the field, fails the per-frame hook with a NullReferenceError.

#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/core/text.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class InputValidator final : public Component {
public:
    static constexpr std::string_view kClassName = "InputValidator";

    unsigned passes() const override { return kUpdatePass; }
    void describe(Fields& fields) override;
    /// An authored `inputField` names an object with a TextInputField.
    void check_references(std::vector<FieldProblem>& problems) const override;
    void on_update() override;

    /// Whether the filter keeps this code unit.
    static bool keeps(char16_t unit);
    /// Replaces `out` with the units of `in` that the filter keeps, in order (`out`'s capacity
    /// only grows).
    static void filter(std::u16string_view in, std::u16string& out);

    /// The object whose TextInputField is filtered.
    ObjectRef inputField;

private:
    /// Receives the filtered text; after the swap it holds the field's previous text, whose
    /// buffer the next frame reuses.
    Text scratch_ = Text::empty_text();
};

}  // namespace korvex
