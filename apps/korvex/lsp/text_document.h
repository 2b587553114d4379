#pragma once
// An open document's text with its line starts, and the conversion between byte offsets and the
// protocol's positions (a line and a column counted in UTF-8 bytes, UTF-16 code units or code
// points, as negotiated).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::lsp {

enum class PositionEncoding { utf8, utf16, utf32 };

struct Position {
    std::size_t line = 0;
    std::size_t character = 0;
    bool operator==(const Position&) const = default;
};

class TextDocument {
public:
    TextDocument() : TextDocument(std::string()) {}
    explicit TextDocument(std::string text);

    const std::string& text() const { return text_; }
    std::size_t line_count() const { return line_starts_.size(); }

    /// The byte offset of a position. A column past its line's end means the line's end (before
    /// its line break), a line past the last means the end of the text, as the protocol asks.
    std::size_t offset(Position p, PositionEncoding encoding) const;
    /// The position of a byte offset (clamped to the text); an offset inside a character counts
    /// as that character's start.
    Position position(std::size_t offset, PositionEncoding encoding) const;

    /// Replaces the text between two offsets (from <= to <= size()).
    void replace(std::size_t from, std::size_t to, std::string_view with);
    void assign(std::string text);

private:
    std::string text_;
    /// Offset of each line's first byte; the first is 0.
    std::vector<std::size_t> line_starts_;
};

/// The byte length of the UTF-8 sequence that starts with `lead` (1 for a byte that starts none).
std::size_t utf8_length(unsigned char lead);

}  // namespace korvex::lsp
