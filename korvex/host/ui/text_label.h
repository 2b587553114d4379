#pragma once
// A text label: a string set in a font at a size, wrapped at the width it is given when word
// wrapping is on. Its preferred size comes from the world's TextMeasurement service (HarfBuzz,
// FreeType and ICU by default):
//
//     TextLabel& label = *object.get_component<TextLabel>();
//     label.set_text(Text::from_utf8("Ready?"));
//     Vector2 size = label.preferred_values(300, TextMeasurement::kUnlimited);

#include <cstdint>
#include <string>
#include <vector>

#include "korvex/host/core/text.h"
#include "korvex/host/core/versioned_text.h"
#include "korvex/host/math/vector2.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/services/text_measurement.h"

namespace korvex {

class TextLabel final : public Component {
public:
    static constexpr std::string_view kClassName = "TextLabel";

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    /// The font size is above 0, and the font file (when one is named) loads: a missing file or
    /// one that is no font is a load error.
    void check_fields(std::vector<FieldProblem>& problems) const override;

    const Text& text() const { return text_.value(); }
    void set_text(Text text) { text_ = std::move(text); }
    /// Goes up at every change of text(): set_text, and describe(), which hands the text to a field
    /// list to write. While it stays the same, so does the text, which spares a reader that keeps
    /// a copy (TMPScaler) reading the string every frame.
    std::uint64_t text_version() const { return text_.version(); }

    /// The style the label is measured in: its font (empty: the default font), size and wrapping.
    TextStyle style() const;
    /// The size the text needs: wrapped within `width_limit` when word wrapping is on, and as high
    /// as all its lines (`height_limit` truncates nothing; see TextMeasurement::measure). Throws
    /// FontError when the font cannot be loaded.
    Vector2 preferred_values(float width_limit, float height_limit) const;

    /// The font file's path (relative paths from the working directory); none or empty: the
    /// default font, DejaVu Sans.
    Text font;
    /// Pixels per em, above 0.
    float fontSize = 36.0f;
    /// Lines break at the width limit; off, only line feeds break them.
    bool wordWrapping = true;

private:
    VersionedText text_{Text::empty_text()};
};

}  // namespace korvex
