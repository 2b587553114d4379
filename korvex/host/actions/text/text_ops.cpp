#include "korvex/host/actions/text/text_ops.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korvex {

void store_text(TextParam& result, std::u16string_view units) {
    if (Variable* var = result.variable()) var->get<Text>().units().assign(units);
    else result.set(Text(units));
}

void store_text_value(TextParam& result, const Text& text) {
    if (text.is_none()) result.set(Text::none());
    else store_text(result, text.view());
}

void store_ascii(TextParam& result, std::string_view ascii) {
    Variable* var = result.variable();
    if (!var) {
        result.set(Text(std::u16string(ascii.begin(), ascii.end())));
        return;
    }
    std::u16string& units = var->get<Text>().units();
    units.resize(ascii.size());
    std::copy(ascii.begin(), ascii.end(), units.begin());
}

int count_characters(std::u16string_view units) {
    int n = 0;
    for (std::size_t i = 0; i < units.size(); i += first_character_size(units.substr(i))) ++n;
    return n;
}

std::size_t first_character_size(std::u16string_view units) {
    if (units.empty()) return 0;
    return units.size() >= 2 && U16_IS_LEAD(units[0]) && U16_IS_TRAIL(units[1]) ? 2 : 1;
}

void map_case(std::u16string_view units, TextCase to, std::u16string& out) {
    if (units.empty()) {
        out.clear();
        return;
    }
    const auto src = reinterpret_cast<const UChar*>(units.data());
    const auto len = static_cast<int32_t>(units.size());
    // Mapping can lengthen the text (up to three units per unit); try the size it had first.
    out.resize(std::max(out.capacity(), units.size()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        auto dest = reinterpret_cast<UChar*>(out.data());
        const auto cap = static_cast<int32_t>(out.size());
        const int32_t n = to == TextCase::upper ? u_strToUpper(dest, cap, src, len, "", &status)
                                                : u_strToLower(dest, cap, src, len, "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(n));
            continue;
        }
        if (U_FAILURE(status)) throw std::runtime_error(std::string("case mapping failed: ") + u_errorName(status));
        out.resize(static_cast<std::size_t>(n));
        return;
    }
    throw std::runtime_error("case mapping failed: the result did not fit");
}

}  // namespace korvex
