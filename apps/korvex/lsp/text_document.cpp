#include "text_document.h"

#include <algorithm>
#include <cstring>

namespace korvex::lsp {

namespace {

void find_line_starts(std::string_view text, std::size_t base, std::vector<std::size_t>& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!nl) break;
        p = static_cast<const char*>(nl) + 1;
        out.push_back(base + static_cast<std::size_t>(p - text.data()));
    }
}

/// Code units of `encoding` in one character of `length` UTF-8 bytes.
std::size_t units(std::size_t length, PositionEncoding encoding) {
    switch (encoding) {
        case PositionEncoding::utf8: return length;
        case PositionEncoding::utf16: return length == 4 ? 2 : 1;
        case PositionEncoding::utf32: return 1;
    }
    return 1;
}

/// The length of the character at `at`: its sequence's when whole and within `stop`, else 1.
std::size_t char_length(std::string_view text, std::size_t at, std::size_t stop) {
    const std::size_t length = utf8_length(static_cast<unsigned char>(text[at]));
    if (at + length > stop) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return length;
}

}  // namespace

std::size_t utf8_length(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

TextDocument::TextDocument(std::string text) { assign(std::move(text)); }

void TextDocument::assign(std::string text) {
    text_ = std::move(text);
    line_starts_.assign(1, 0);
    find_line_starts(text_, 0, line_starts_);
}

std::size_t TextDocument::offset(Position p, PositionEncoding encoding) const {
    if (p.line >= line_starts_.size()) return text_.size();
    const std::size_t start = line_starts_[p.line];
    std::size_t stop = p.line + 1 < line_starts_.size() ? line_starts_[p.line + 1] - 1 : text_.size();
    if (stop > start && text_[stop - 1] == '\r' && stop < text_.size()) --stop;
    std::size_t at = start;
    std::size_t column = 0;
    while (at < stop && column < p.character) {
        // A sequence cut short (ill-formed UTF-8) counts byte by byte.
        const std::size_t length = char_length(text_, at, stop);
        column += units(length, encoding);
        if (column > p.character) break;  // inside a surrogate pair: stay at the character's start
        at += length;
    }
    return at;
}

Position TextDocument::position(std::size_t offset, PositionEncoding encoding) const {
    offset = std::min(offset, text_.size());
    const auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(it - line_starts_.begin()) - 1;
    std::size_t at = line_starts_[line];
    std::size_t column = 0;
    while (at < offset) {
        const std::size_t length = char_length(text_, at, text_.size());
        if (at + length > offset) break;
        column += units(length, encoding);
        at += length;
    }
    return {line, column};
}

void TextDocument::replace(std::size_t from, std::size_t to, std::string_view with) {
    to = std::min(to, text_.size());
    from = std::min(from, to);
    text_.replace(from, to - from, with);
    // Lines that start within (from, to] go; those the new text brings come in; later ones move.
    const auto first = std::upper_bound(line_starts_.begin(), line_starts_.end(), from);
    const auto last = std::upper_bound(first, line_starts_.end(), to);
    const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(with.size()) - static_cast<std::ptrdiff_t>(to - from);
    for (auto it = last; it != line_starts_.end(); ++it)
        *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + delta);
    std::vector<std::size_t> added;
    find_line_starts(with, from, added);
    const auto at = line_starts_.erase(first, last);
    line_starts_.insert(at, added.begin(), added.end());
}

}  // namespace korvex::lsp
