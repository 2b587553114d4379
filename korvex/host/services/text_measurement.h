#pragma once
// Measuring text the way a label lays it out: shaped with the font at a size, broken into lines at
// the line-break opportunities of the Unicode line-breaking rules when word wrapping is on. The
// default (backends/text/) shapes with HarfBuzz, takes metrics from FreeType and breaks lines with
// ICU; a host that draws text itself plugs in its own.
//
//     TextMeasurement& m = host().services().get<TextMeasurement>();
//     TextLayoutSize size = m.measure(label_text, {.font = "", .size = 36, .wrap = true}, 300, kUnlimited);
//
// Units are pixels at the font size given (a size of 36 means 36 pixels per em). Single-threaded,
// main thread only.

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvex/host/core/text.h"

namespace korvex {

/// The font file used when a label names none: DejaVu Sans, from Debian's fonts-dejavu-core.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// How a text is set: a font file (empty: kDefaultFontPath), a size in pixels per em, and whether
/// lines wrap at the width limit.
struct TextStyle {
    std::string font;
    float size = 36.0f;
    bool wrap = true;
};

/// The size of a laid-out text: the widest line's advance (trailing spaces of a wrapped line do not
/// count) and the lines' height, with the number of lines.
struct TextLayoutSize {
    float width = 0.0f;
    float height = 0.0f;
    int lines = 0;
};

/// A laid-out text drawn as coverage, one byte per pixel (0: none, 255: full), rows from the top.
/// `left` and `top` place the bitmap's top-left corner relative to the top-left corner of the
/// layout box (the first line's top, ascent above its baseline), in whole pixels, y downwards: a
/// glyph may reach left of the box or below its last line.
struct TextBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

/// A font file that cannot be read or is no font: its message names the file.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextMeasurement {
public:
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    virtual ~TextMeasurement() = default;

    /// The preferred size of `text` in `style`. With wrapping on, a line breaks at the last break
    /// opportunity that keeps it within `width_limit`; a word wider than the limit stays whole on a
    /// line of its own (and makes the width exceed the limit). With wrapping off, only line feeds
    /// and the other mandatory breaks start a line, and the width limit is not used. The height is
    /// that of every line: the first line's ascent plus descent, and each further line's line
    /// height (ascent + descent + line gap). `height_limit` truncates nothing: the preferred height
    /// is always the whole wrapped text's, and a caller that must fit a box clamps it. An empty or
    /// none text is 0 by 0 with no lines. A NaN or negative width limit counts as 0.
    /// Throws FontError when the font file cannot be loaded, std::invalid_argument for a size that
    /// is not above 0.
    virtual TextLayoutSize measure(const Text& text, const TextStyle& style, float width_limit, float height_limit) = 0;

    /// Loads the font file now (it is loaded once per service and kept), so that a missing or
    /// broken file shows before the first measurement. Throws FontError.
    virtual void load_font(const std::string& font) = 0;

    /// Draws `text` in `style` laid out into the same lines as measure() gives at `width_limit`,
    /// left-aligned, each glyph at the whole pixel nearest its pen position. Glyphs whose pen lies
    /// more than 8192 pixels right of or below the box's corner are left out. The default draws
    /// nothing (an empty bitmap), for services that only measure. Throws as measure() does.
    virtual TextBitmap render(const Text& text, const TextStyle& style, float width_limit);
};

}  // namespace korvex
