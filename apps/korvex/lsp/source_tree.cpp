#include "source_tree.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

namespace korvex::lsp {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_word(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool starts_number(char c) { return c == '-' || (c >= '0' && c <= '9'); }
bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

class Reader {
public:
    Reader(std::string_view text, std::vector<SourceTree::Node>& nodes) : text_(text), nodes_(nodes) {}

    void run(std::size_t from, bool one_value) {
        pos_ = from;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (is_space(c)) {
                ++pos_;
                continue;
            }
            if (open_.empty()) {
                // The document's value is over: what follows is not read.
                if (!nodes_.empty()) break;
                if (!start_value(kNoKey)) ++pos_;
                if (one_value && open_.empty() && !nodes_.empty()) break;
                continue;
            }
            Frame& top = open_.back();
            const bool in_object = nodes_[top.node].kind == SourceTree::Kind::object;
            if (c == '}' || c == ']') {
                close(c);
                if (one_value && open_.empty()) break;
                continue;
            }
            if (c == ',') {
                if (in_object) finish_pending(pos_);
                ++pos_;
                continue;
            }
            if (c == ':') {
                if (in_object && top.pending) top.colon = true;
                ++pos_;
                continue;
            }
            if (!in_object) {
                if (!start_value(kNoKey)) ++pos_;
                continue;
            }
            if (top.pending && top.colon) {
                // A string followed by a colon is the next key: this member's value is missing.
                if (c == '"' && string_then_colon()) {
                    finish_pending(pos_);
                } else {
                    const Key key = top.key;
                    top.pending = false;
                    if (!start_value(key)) ++pos_;
                    continue;
                }
            }
            if (c == '"') {
                finish_pending(pos_);
                Frame& f = open_.back();
                f.key.begin = pos_;
                f.key.closed = skip_string();
                f.key.end = pos_;
                f.pending = true;
                f.colon = false;
                continue;
            }
            ++pos_;  // not a key: passed over
        }
        // The text ended with containers open: each ends where the text does.
        while (!open_.empty()) {
            finish_pending(text_.size());
            nodes_[open_.back().node].end = static_cast<std::uint32_t>(text_.size());
            nodes_[open_.back().node].closed = false;
            open_.pop_back();
        }
    }

private:
    struct Key {
        std::size_t begin;
        std::size_t end;
        bool closed;
    };
    static constexpr Key kNoKey{0, 0, true};
    struct Frame {
        std::uint32_t node;
        std::uint32_t last_child = SourceTree::kNone;
        bool pending = false;
        bool colon = false;
        Key key = kNoKey;
    };

    /// Whether the string at pos_ is followed (after spaces) by a colon.
    bool string_then_colon() {
        const std::size_t save = pos_;
        skip_string();
        std::size_t at = pos_;
        while (at < text_.size() && is_space(text_[at])) ++at;
        pos_ = save;
        return at < text_.size() && text_[at] == ':';
    }

    /// Skips a string from its opening quote; false when it is unterminated. Such a string, being
    /// typed, ends before the first comma, colon or closing bracket on its line, or at the line's
    /// end: the brackets after a half-typed name (`"intVa}},`) still close what they closed.
    bool skip_string() {
        const std::size_t start = ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"') {
                // In JSON a string is followed by a comma, a colon or a closing bracket. When it is
                // not, and it holds one of those, the quote found is the next string's opening
                // one, and this string is unterminated: it ends at the first of them.
                std::size_t after = pos_ + 1;
                while (after < text_.size() && is_space(text_[after])) ++after;
                if (after < text_.size() && std::strchr(",:}]", text_[after]) == nullptr) {
                    const std::size_t stop = text_.substr(start, pos_ - start).find_first_of(",:}]");
                    if (stop != std::string_view::npos) {
                        pos_ = start + stop;
                        return false;
                    }
                }
                ++pos_;
                return true;
            }
            if (c == '\n') break;
            pos_ += c == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] != '\n' ? 2 : 1;
        }
        pos_ = std::min(pos_, text_.size());
        const std::size_t stop = text_.substr(start, pos_ - start).find_first_of(",:}]");
        if (stop != std::string_view::npos) pos_ = start + stop;
        return false;
    }

    std::uint32_t add(SourceTree::Kind kind, std::size_t begin, const Key& key) {
        SourceTree::Node n;
        n.kind = kind;
        n.begin = static_cast<std::uint32_t>(begin);
        n.end = static_cast<std::uint32_t>(begin);
        n.key_begin = static_cast<std::uint32_t>(key.begin);
        n.key_end = static_cast<std::uint32_t>(key.end);
        n.key_closed = key.closed;
        const auto index = static_cast<std::uint32_t>(nodes_.size());
        if (!open_.empty()) {
            Frame& parent = open_.back();
            n.parent = parent.node;
            if (parent.last_child == SourceTree::kNone) nodes_[parent.node].first_child = index;
            else nodes_[parent.last_child].next_sibling = index;
            parent.last_child = index;
        }
        nodes_.push_back(n);
        return index;
    }

    /// A key whose value never came becomes a member with an empty value where it stops.
    void finish_pending(std::size_t at) {
        if (open_.empty() || !open_.back().pending) return;
        Frame& f = open_.back();
        f.pending = false;
        std::size_t where = f.key.end;
        if (f.colon) {
            // Just past the colon, so that a cursor after it is in the value.
            where = text_.find(':', f.key.end);
            where = where == std::string_view::npos || where >= at ? f.key.end : where + 1;
        }
        const std::uint32_t node = add(SourceTree::Kind::missing, where, f.key);
        nodes_[node].end = static_cast<std::uint32_t>(std::max(where, at));
    }

    bool start_value(const Key& key) {
        const char c = text_[pos_];
        const std::size_t begin = pos_;
        if (c == '{' || c == '[') {
            const std::uint32_t node = add(c == '{' ? SourceTree::Kind::object : SourceTree::Kind::array, begin, key);
            open_.push_back(Frame{node, SourceTree::kNone, false, false, kNoKey});
            ++pos_;
            return true;
        }
        SourceTree::Kind kind;
        bool closed = true;
        if (c == '"') {
            kind = SourceTree::Kind::string;
            closed = skip_string();
        } else if (starts_number(c)) {
            kind = SourceTree::Kind::number;
            while (pos_ < text_.size() && is_number_char(text_[pos_])) ++pos_;
        } else if (is_word(c)) {
            kind = SourceTree::Kind::literal;
            while (pos_ < text_.size() && is_word(text_[pos_])) ++pos_;
        } else {
            return false;
        }
        const std::uint32_t node = add(kind, begin, key);
        nodes_[node].end = static_cast<std::uint32_t>(pos_);
        nodes_[node].closed = closed;
        return true;
    }

    /// A closing bracket: it closes the innermost open container of its kind, and any open inside
    /// that one (which were left unclosed); one that matches nothing open is passed over.
    void close(char c) {
        const auto kind = c == '}' ? SourceTree::Kind::object : SourceTree::Kind::array;
        std::size_t match = open_.size();
        while (match > 0 && nodes_[open_[match - 1].node].kind != kind) --match;
        if (match == 0) {
            ++pos_;
            return;
        }
        while (open_.size() >= match) {
            finish_pending(pos_);
            SourceTree::Node& n = nodes_[open_.back().node];
            const bool last = open_.size() == match;
            n.end = static_cast<std::uint32_t>(last ? pos_ + 1 : pos_);
            n.closed = last;
            open_.pop_back();
        }
        ++pos_;
    }

    std::string_view text_;
    std::vector<SourceTree::Node>& nodes_;
    std::vector<Frame> open_;
    std::size_t pos_ = 0;
};

/// The inner text of a string token (without quotes; an unterminated one without its opening
/// quote only).
std::string_view inner_of(std::string_view text, std::uint32_t begin, std::uint32_t end, bool closed) {
    if (end <= begin) return {};
    const std::size_t stop = closed ? end - 1 : end;
    return text.substr(begin + 1, stop > begin ? stop - begin - 1 : 0);
}

}  // namespace

std::string unescape_json_string(std::string_view inner) {
    if (inner.find('\\') == std::string_view::npos) return std::string(inner);
    try {
        return nlohmann::json::parse("\"" + std::string(inner) + "\"").get<std::string>();
    } catch (const std::exception&) {
        return std::string(inner);
    }
}

std::string json_quote(std::string_view s) {
    return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SourceTree SourceTree::parse(std::shared_ptr<const std::string> text, std::size_t from, bool one_value) {
    SourceTree tree = parse_view(*text, from, one_value);
    tree.owner_ = std::move(text);
    return tree;
}

SourceTree SourceTree::parse_view(std::string_view text, std::size_t from, bool one_value) {
    SourceTree tree;
    tree.text_ = text;
    Reader(text, tree.nodes_).run(from, one_value);
    return tree;
}

std::string SourceTree::string_value(std::uint32_t i) const {
    const Node& n = nodes_[i];
    if (n.kind != Kind::string) return {};
    return unescape_json_string(inner_of(text_, n.begin, n.end, n.closed));
}

std::string SourceTree::key(std::uint32_t i) const {
    const Node& n = nodes_[i];
    if (!n.has_key()) return {};
    return unescape_json_string(inner_of(text_, n.key_begin, n.key_end, n.key_closed));
}

std::uint32_t SourceTree::member(std::uint32_t object, std::string_view k) const {
    if (object == kNone || nodes_[object].kind != Kind::object) return kNone;
    std::uint32_t found = kNone;
    for (std::uint32_t c = nodes_[object].first_child; c != kNone; c = nodes_[c].next_sibling) {
        const Node& n = nodes_[c];
        // Most keys need no unescaping: compare the raw text first.
        const std::string_view raw = inner_of(text_, n.key_begin, n.key_end, n.key_closed);
        if (raw == k || (raw.find('\\') != std::string_view::npos && key(c) == k)) found = c;
    }
    return found;
}

std::optional<std::string> SourceTree::member_string(std::uint32_t object, std::string_view k) const {
    const std::uint32_t m = member(object, k);
    if (m == kNone || nodes_[m].kind != Kind::string) return std::nullopt;
    return string_value(m);
}

std::size_t SourceTree::index_in_parent(std::uint32_t i) const {
    const std::uint32_t parent = nodes_[i].parent;
    if (parent == kNone) return 0;
    std::size_t n = 0;
    for (std::uint32_t c = nodes_[parent].first_child; c != kNone && c != i; c = nodes_[c].next_sibling) ++n;
    return n;
}

std::uint32_t SourceTree::innermost(std::size_t offset) const {
    if (nodes_.empty()) return kNone;
    const auto holds = [&](const Node& n) {
        return (n.begin <= offset && offset <= n.end) || (n.has_key() && n.key_begin <= offset && offset <= n.key_end);
    };
    if (!holds(nodes_[0])) return kNone;
    std::uint32_t at = 0;
    for (;;) {
        std::uint32_t next = kNone;
        for (std::uint32_t c = nodes_[at].first_child; c != kNone; c = nodes_[c].next_sibling) {
            const Node& n = nodes_[c];
            if (holds(n)) {
                next = c;
                // A later sibling that starts here (after a missing comma) is the better answer.
                if (n.begin > offset || n.end > offset) break;
            }
            if (n.begin > offset && (!n.has_key() || n.key_begin > offset)) break;
        }
        if (next == kNone) return at;
        at = next;
    }
}

std::uint32_t SourceTree::at_pointer(std::string_view pointer) const {
    std::uint32_t at = root();
    while (at != kNone && !pointer.empty()) {
        pointer.remove_prefix(1);
        const std::size_t slash = pointer.find('/');
        std::string segment(pointer.substr(0, slash));
        pointer = slash == std::string_view::npos ? std::string_view() : pointer.substr(slash);
        for (std::size_t p = 0; (p = segment.find('~', p)) != std::string::npos; ++p)
            if (p + 1 < segment.size()) segment.replace(p, 2, segment[p + 1] == '1' ? "/" : "~");
        const Node& n = nodes_[at];
        if (n.kind == Kind::object) {
            at = member(at, segment);
        } else if (n.kind == Kind::array) {
            std::size_t index = 0;
            for (char c : segment) index = index * 10 + static_cast<std::size_t>(c - '0');
            std::uint32_t c = n.first_child;
            for (std::size_t k = 0; c != kNone && k < index; ++k) c = nodes_[c].next_sibling;
            at = c;
        } else {
            return kNone;
        }
    }
    return at;
}

}  // namespace korvex::lsp
