#include "korvex/host/core/text.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <limits>
#include <stdexcept>

namespace korvex {

namespace {
constexpr UChar32 kReplacement = 0xFFFD;

int32_t checked_length(std::size_t n) {
    // The quarter leaves room for the threefold buffer in utf16_to_utf8(): 536870911 * 3 still
    // fits in int32_t.
    if (n > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4))
        throw std::length_error("text too long for conversion");
    return static_cast<int32_t>(n);
}
}  // namespace

std::u16string utf8_to_utf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int32_t in_len = checked_length(utf8.size());
    std::u16string out(utf8.size(), u'\0');  // UTF-16 never needs more units than UTF-8 has bytes
    int32_t out_len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &out_len, utf8.data(), in_len, kReplacement, nullptr,
                         &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("UTF-8 decoding failed: ") + u_errorName(status));
    out.resize(static_cast<std::size_t>(out_len));
    return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
    if (utf16.empty()) return {};
    const int32_t in_len = checked_length(utf16.size());
    std::string out(utf16.size() * 3, '\0');  // each unit gives at most three bytes
    int32_t out_len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &out_len, utf16.data(), in_len, kReplacement, nullptr,
                       &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("UTF-16 encoding failed: ") + u_errorName(status));
    out.resize(static_cast<std::size_t>(out_len));
    return out;
}

Text Text::from_utf8(std::string_view utf8) { return Text(utf8_to_utf16(utf8)); }

// Unset units_ read as empty text.
std::string Text::to_utf8() const { return units_ ? utf16_to_utf8(*units_) : std::string(); }

}  // namespace korvex
