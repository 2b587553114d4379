#pragma once
// Base64 encoding: the standard alphabet with '=' padding and no line breaks, the one encoder that
// the ciphers, the OAuth signature and the report's pictures share.

#include <span>
#include <string>
#include <string_view>

namespace korvex {

/// Base64 of `bytes`: 4 × ⌈size / 3⌉ characters.
std::string base64_encode(std::span<const unsigned char> bytes);
std::string base64_encode(std::string_view bytes);
/// The same, written as UTF-16 code units.
std::u16string base64_encode_utf16(std::span<const unsigned char> bytes);

}  // namespace korvex
