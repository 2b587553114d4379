#pragma once
// Base64 of the block cipher's output: the standard alphabet with '=' padding and no line breaks.
// The decoder is strict (length a multiple of 4, padding only at the end, no whitespace) so that a
// text which is not cipher text is reported rather than half read.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvex {

/// Base64 of `bytes`, written as UTF-16 code units: 4 × ⌈size / 3⌉ of them.
std::u16string base64_encode_utf16(std::span<const unsigned char> bytes);

/// Decodes strict Base64 into `out` (replacing its content). Bits left over in the last group are
/// ignored. Throws std::invalid_argument naming the length or the position of the first fault.
void base64_decode_utf16(std::u16string_view text, std::vector<unsigned char>& out);

}  // namespace korvex
