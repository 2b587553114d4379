#pragma once
// A tolerant reading of JSON text into a tree of where each value and key stands, for an editor's
// questions about a document that may be half typed: a string may be unterminated (it ends before
// the first comma, colon or closing bracket of its line, or at the line's end; so does a string
// whose closing quote is followed by what cannot follow a string), commas, colons and closing
// brackets may be missing. It knows nothing of scenes;
// what a scene means is the loader's, and this tree only says where things are.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::lsp {

class SourceTree {
public:
    /// `missing`: a member whose key is written but whose value is not yet (an empty range).
    enum class Kind : std::uint8_t { object, array, string, number, literal, missing };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Node {
        Kind kind = Kind::literal;
        /// A string with its closing quote, a container with its closing bracket.
        bool closed = true;
        /// The value from its first byte to just past its last.
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        /// A member's key token, quotes included; key_end == 0 for an array element or the root.
        std::uint32_t key_begin = 0;
        std::uint32_t key_end = 0;
        bool key_closed = true;
        std::uint32_t parent = kNone;
        std::uint32_t first_child = kNone;
        std::uint32_t next_sibling = kNone;
        bool has_key() const { return key_end != 0; }
    };

    /// Reads the document in `text`, or with `one_value`, the one value that starts at `from`.
    /// A text that holds no value gives a tree with no root.
    static SourceTree parse(std::shared_ptr<const std::string> text, std::size_t from = 0, bool one_value = false);
    /// Same, over text that the caller keeps alive and unchanged as long as the tree.
    static SourceTree parse_view(std::string_view text, std::size_t from = 0, bool one_value = false);

    std::uint32_t root() const { return nodes_.empty() ? kNone : 0; }
    const Node& node(std::uint32_t i) const { return nodes_[i]; }
    std::size_t size() const { return nodes_.size(); }
    std::string_view text() const { return text_; }

    /// A string node's text, unescaped; an unterminated one as far as it goes.
    std::string string_value(std::uint32_t i) const;
    /// A member's key, unescaped.
    std::string key(std::uint32_t i) const;
    /// The member of an object with that key (the last, when given twice), or kNone.
    std::uint32_t member(std::uint32_t object, std::string_view key) const;
    /// A member's string value, or nothing when it is missing or not a string.
    std::optional<std::string> member_string(std::uint32_t object, std::string_view key) const;
    /// The element's index in its array.
    std::size_t index_in_parent(std::uint32_t i) const;
    /// The innermost value or key whose range holds `offset` (its end included, so that a cursor
    /// just past an unterminated string is in it), or kNone.
    std::uint32_t innermost(std::size_t offset) const;
    /// The value at a JSON pointer ("" the root), or kNone.
    std::uint32_t at_pointer(std::string_view pointer) const;

private:
    std::shared_ptr<const std::string> owner_;
    std::string_view text_;
    std::vector<Node> nodes_;
};

/// The text between a string token's quotes, unescaped (an escape it cannot read is kept as written).
std::string unescape_json_string(std::string_view inner);
/// A string as a JSON token, quotes included.
std::string json_quote(std::string_view s);

}  // namespace korvex::lsp
