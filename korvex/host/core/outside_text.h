#pragma once
// Outside text (file contents, keys, names, server replies) shown to a person. Control characters
// are made visible, so that no escape sequence from the input reaches a terminal, and long texts
// are shortened, so that a hostile input cannot flood a message.
//
//     error("unknown key " + quote_outside(key));   // unknown key "aaaa..." (104857600 bytes)

#include <cstddef>
#include <string>
#include <string_view>

namespace korvex {

/// The longest outside text a message quotes, in characters.
inline constexpr std::size_t kMaxQuotedChars = 80;

/// `text` (UTF-8) with every control character but tab and newline written visibly: C0 controls
/// and DEL as "\x1b", C1 controls (U+0080..U+009F) as "\u009b", and every byte that is not part of
/// well-formed UTF-8 as "\xff". Everything else, backslashes included, is kept as it is. With
/// `keep_tab_and_newline` false, tab and newline are escaped too (for a text that must stay one line).
std::string escape_controls(std::string_view text, bool keep_tab_and_newline = true);

/// `text` in double quotes for a message: every control character (tab and newline too) escaped as
/// by escape_controls, quotes and backslashes escaped with a backslash. A text of more than
/// `max_chars` characters is cut there, at a character boundary, and followed by "..." and its full
/// length: "abc..." (1048576 bytes).
std::string quote_outside(std::string_view text, std::size_t max_chars = kMaxQuotedChars);

/// `text` cut to `max_chars` characters with "..." and its full length, as in quote_outside but
/// without quotes or escapes; unchanged when it is not longer.
std::string shorten_outside(std::string_view text, std::size_t max_chars = kMaxQuotedChars);

}  // namespace korvex
