#include "formatting.h"

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvex::lsp {

namespace {

struct Token {
    std::size_t begin;
    std::size_t end;
    char kind;  // '{', '}', '[', ']', ',', ':', or 'v' for a scalar
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The tokens of text that is known to be valid JSON.
std::vector<Token> tokens_of(std::string_view text) {
    std::vector<Token> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (is_space(c)) {
            ++at;
        } else if (c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':') {
            out.push_back({at, at + 1, c});
            ++at;
        } else if (c == '"') {
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            out.push_back({at, end + 1, 'v'});
            at = end + 1;
        } else {
            std::size_t end = at;
            while (end < text.size() && !is_space(text[end]) && text[end] != ',' && text[end] != '}' && text[end] != ']' &&
                   text[end] != ':')
                ++end;
            out.push_back({at, end, 'v'});
            at = end;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> format_json(std::string_view text, const FormatOptions& options) {
    if (text.find('\0') != std::string_view::npos || !nlohmann::json::accept(text)) return std::nullopt;
    const std::vector<Token> tokens = tokens_of(text);
    // The width of each token on one line (", " and ": " take their space), summed, and the
    // matching close of each open bracket: a container's one-line width is a difference of sums.
    std::vector<std::size_t> sum(tokens.size() + 1, 0);
    std::vector<std::size_t> close(tokens.size(), 0);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        sum[i + 1] = sum[i] + (t.end - t.begin) + (t.kind == ',' || t.kind == ':' ? 1 : 0);
        if (t.kind == '{' || t.kind == '[') open.push_back(i);
        if ((t.kind == '}' || t.kind == ']') && !open.empty()) {
            close[open.back()] = i;
            open.pop_back();
        }
    }
    const std::string unit = options.insert_spaces ? std::string(options.tab_size, ' ') : std::string("\t");
    std::string out;
    out.reserve(text.size());
    // For each open container: whether it is laid out on one line.
    std::vector<bool> flat;
    const std::size_t limit = 4 * text.size() + (std::size_t{1} << 20);
    const auto new_line = [&] {
        out += '\n';
        for (std::size_t d = 0; d < flat.size(); ++d) out += unit;
        return out.size() <= limit;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const bool in_flat = !flat.empty() && flat.back();
        switch (t.kind) {
            case '{':
            case '[': {
                out += t.kind;
                const bool empty = close[i] == i + 1;
                flat.push_back(in_flat || empty || sum[close[i] + 1] - sum[i] <= options.line_width);
                if (!flat.back() && !new_line()) return std::nullopt;
                break;
            }
            case '}':
            case ']':
                flat.pop_back();
                if (!in_flat && !new_line()) return std::nullopt;
                out += t.kind;
                break;
            case ',':
                out += ',';
                if (in_flat) out += ' ';
                else if (!new_line()) return std::nullopt;
                break;
            case ':': out += ": "; break;
            default: out.append(text.substr(t.begin, t.end - t.begin));
        }
    }
    out += '\n';
    return out;
}

}  // namespace korvex::lsp
