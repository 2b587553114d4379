#pragma once
// The default text measurement: HarfBuzz shapes the text with a FreeType face at the size, FreeType
// gives the ascent, descent and line gap, and ICU's line-break iterator finds where lines may break.
//
// Font files are read once per service (so once per world) and kept; each size of a font gets its
// own FreeType face on the same bytes. A text's shaping at a font and size is kept too, as advances
// per code unit and its break opportunities, so that measuring it again at another width limit
// only refits the lines; the cache holds up to `cache_limit` texts and is emptied when full.

#include <cstddef>
#include <memory>

#include "korvex/host/services/text_measurement.h"

namespace korvex {

/// `cache_limit` 0 keeps no shaped texts (every measurement shapes afresh).
std::unique_ptr<TextMeasurement> make_shaped_text_measurement(std::size_t cache_limit = 256);

}  // namespace korvex
