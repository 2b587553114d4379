#include "korvex/host/core/outside_text.h"

#include <cstdio>

namespace korvex {

namespace {

/// Length of the well-formed UTF-8 sequence at `s[i]`, or 0 when no sequence starts there.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    const unsigned b0 = byte(0);
    if (b0 < 0x80) return 1;
    if (in(b0, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned lo = 0x80, hi = 0xBF;
    if (b0 == 0xE0) lo = 0xA0;
    else if (b0 == 0xED) hi = 0x9F;
    else if (b0 == 0xF0) lo = 0x90;
    else if (b0 == 0xF4) hi = 0x8F;
    if (in(b0, 0xE0, 0xEF)) return in(byte(1), lo, hi) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    if (in(b0, 0xF0, 0xF4)) return in(byte(1), lo, hi) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    return 0;
}

void append_hex(std::string& out, const char* format, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

enum class Mode { Visible, Line, Quoted };

/// Appends the character at `s[i]` (or its one byte, when it is not well-formed) in visible form;
/// returns the index after it.
std::size_t append_visible(std::string& out, std::string_view s, std::size_t i, Mode mode) {
    const std::size_t n = sequence_length(s, i);
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Only one byte is consumed, so the next is judged afresh: E2 41 becomes \xe2 followed by a
    // plain A.
    if (n == 0) {
        append_hex(out, "\\x%02x", b0);
        return i + 1;
    }
    if (n == 1) {
        const bool kept = mode == Mode::Visible ? (b0 == '\t' || b0 == '\n') : false;
        if ((b0 < 0x20 || b0 == 0x7F) && !kept) append_hex(out, "\\x%02x", b0);
        else if (mode == Mode::Quoted && (b0 == '"' || b0 == '\\')) {
            out += '\\';
            out += s[i];
        } else {
            out += s[i];
        }
        return i + 1;
    }
    if (n == 2 && b0 == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
        append_hex(out, "\\u%04x", static_cast<unsigned char>(s[i + 1]));
        return i + 2;
    }
    out.append(s, i, n);
    return i + n;
}

bool needs_no_escape(std::string_view text, bool keep_tab_and_newline) {
    for (char ch : text) {
        // Any non-ASCII byte takes the slow path, since it may be malformed or part of a C1
        // control; other well-formed characters come out of that path unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && !(keep_tab_and_newline && (c == '\t' || c == '\n'))) || c >= 0x7F) return false;
    }
    return true;
}

void append_length(std::string& out, std::size_t bytes) {
    out += " (";
    out += std::to_string(bytes);
    out += " bytes)";
}

}  // namespace

std::string escape_controls(std::string_view text, bool keep_tab_and_newline) {
    if (needs_no_escape(text, keep_tab_and_newline)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    const Mode mode = keep_tab_and_newline ? Mode::Visible : Mode::Line;
    for (std::size_t i = 0; i < text.size();) i = append_visible(out, text, i, mode);
    return out;
}

std::string quote_outside(std::string_view text, std::size_t max_chars) {
    std::string out = "\"";
    std::size_t i = 0;
    // The limit counts characters of the input, so an escape such as \x1b uses up one, not four.
    for (std::size_t chars = 0; i < text.size() && chars < max_chars; ++chars)
        i = append_visible(out, text, i, Mode::Quoted);
    if (i < text.size()) {
        out += "...\"";
        append_length(out, text.size());
    } else {
        out += '"';
    }
    return out;
}

std::string shorten_outside(std::string_view text, std::size_t max_chars) {
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < max_chars; ++chars) {
        const std::size_t n = sequence_length(text, i);
        i += n == 0 ? 1 : n;
    }
    if (i >= text.size()) return std::string(text);
    std::string out(text.substr(0, i));
    out += "...";
    append_length(out, text.size());
    return out;
}

}  // namespace korvex
