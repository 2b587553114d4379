#include "korvex/host/ui/text_label.h"

#include <exception>

#include "korvex/host/scene/scene_host.h"

namespace korvex {

void TextLabel::describe(Fields& fields) {
    fields.add("text", text_.for_fields(), {.help = "the string shown"});
    fields.add(
        "font", font,
        {.help = "path of the font file; none or empty: DejaVu Sans (/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)"});
    fields.add("fontSize", fontSize, {.help = "size in pixels per em, above 0"});
    fields.add("wordWrapping", wordWrapping, {.help = "lines break at the width limit; off, only at line feeds"});
}

void TextLabel::check_fields(std::vector<FieldProblem>& problems) const {
    // Negating the accepted range also catches NaN, which fails both comparisons.
    if (!(fontSize > 0.0f && fontSize <= 16384.0f))
        problems.push_back({"fontSize", "expected a size above 0 and at most 16384, got " + std::to_string(fontSize)});
    if (font.empty()) return;
    try {
        // Loading is the check itself: an exception becomes a problem on the font field and does
        // not leave this function.
        host().services().get<TextMeasurement>().load_font(font.to_utf8());
    } catch (const std::exception& e) {
        problems.push_back({"font", e.what()});
    }
}

TextStyle TextLabel::style() const { return TextStyle{font.to_utf8(), fontSize, wordWrapping}; }

Vector2 TextLabel::preferred_values(float width_limit, float height_limit) const {
    const TextLayoutSize s =
        host().services().get<TextMeasurement>().measure(text_.value(), style(), width_limit, height_limit);
    return {s.width, s.height};
}

}  // namespace korvex
