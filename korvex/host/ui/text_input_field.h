#pragma once
// A text input field: the text a player types. The headless host types nothing; actions and
// filters set the text, and the dump shows it.

#include <utility>

#include "korvex/host/core/text.h"
#include "korvex/host/scene/component.h"

namespace korvex {

class TextInputField final : public Component {
public:
    static constexpr std::string_view kClassName = "TextInputField";

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;

    const Text& text() const { return text_; }
    void set_text(Text text) { text_ = std::move(text); }
    /// Puts `text` in the field and hands back the text it held, buffer and all, so that a
    /// caller that sets the text every frame can reuse the old buffer instead of allocating.
    void exchange_text(Text& text) { std::swap(text_, text); }

private:
    Text text_ = Text::empty_text();
};

}  // namespace korvex
