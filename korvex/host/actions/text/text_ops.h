#pragma once
// Pieces that the text actions share: writing a result without giving up its buffer, counting
// characters, and case mapping.

#include <string>
#include <string_view>

#include "korvex/host/values/param.h"

namespace korvex {

/// Writes `units` into the result parameter. A bound variable keeps its buffer, so a result that
/// does not grow is written without allocating.
void store_text(TextParam& result, std::u16string_view units);
/// Writes `text`, none included, into the result parameter in the same way (`text` may be the
/// result's own).
void store_text_value(TextParam& result, const Text& text);
/// Writes ASCII text (digits, signs, letters) into the result parameter in the same way.
void store_ascii(TextParam& result, std::string_view ascii);

/// Characters (code points) in UTF-16: a surrogate pair counts once, an unpaired surrogate once.
int count_characters(std::u16string_view units);

/// Length in code units of the first character of `units` (1 or 2); 0 for an empty view.
std::size_t first_character_size(std::u16string_view units);

enum class TextCase { upper, lower };
/// Full Unicode case mapping with the root locale, so the result does not depend on the device's
/// language; the length may change ("ß" upper-cases to "SS"). Writes into `out`, keeping its buffer.
void map_case(std::u16string_view units, TextCase to, std::u16string& out);

}  // namespace korvex
