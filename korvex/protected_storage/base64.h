#pragma once
// Base64 of the block cipher's output: the standard alphabet with '=' padding and no line breaks.
// The encoder is the host's (core/base64.h). The decoder is strict (length a multiple of 4, padding only at the end, no whitespace) so that a
// text which is not cipher text is reported rather than half read.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/core/base64.h"

namespace korvex {

/// Decodes strict Base64 into `out` (replacing its content). Bits left over in the last group are
/// ignored. Throws std::invalid_argument naming the length or the position of the first fault.
void base64_decode_utf16(std::u16string_view text, std::vector<unsigned char>& out);

/// Where a text stops being Base64 as base64_decode_utf16 reads it.
struct Base64Fault {
    /// The first byte outside the alphabet, or the first '=' before the end; the length of the
    /// text when every byte is right but the length is not a multiple of 4.
    std::size_t offset = 0;
    /// "a character outside the alphabet", "padding before the end" or "a length that is not a
    /// multiple of 4".
    std::string_view what;
};

/// The first fault of `text` (UTF-8 or any other bytes), or nothing when it decodes. Lets a tool
/// name the place in its own input before handing the text to a cipher.
std::optional<Base64Fault> base64_fault(std::string_view text);

}  // namespace korvex
