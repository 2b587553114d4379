#include "korvex/host/scene_file/value_lines.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvex/host/scene_file/json_document.h"

namespace korvex::scene_file {

namespace {

/// Walks well-formed JSON text and records where each value whose pointer is wanted starts and
/// ends. The pointers are made by key_path and index_path, so that they match the loader's paths
/// exactly.
class LineScan {
public:
    LineScan(std::string_view text, const std::unordered_set<std::string>& wanted) : text_(text), wanted_(wanted) {}

    std::unordered_map<std::string, ValueRange> run() {
        std::unordered_map<std::string, ValueRange> ranges;
        // One frame per open container: the pointer of the container, the index of the next
        // element (arrays), and its range when it is wanted.
        struct Frame {
            std::string pointer;
            bool object;
            ValueRange* range;
            std::size_t next = 0;
        };
        std::vector<Frame> open;
        std::string pending = "";  // pointer of the value about to start
        bool have_pending = true;
        while (pos_ < text_.size()) {
            // The document's value is over: what follows (padding a parser let pass, such as NUL
            // bytes) holds no value to place.
            if (open.empty() && !have_pending) break;
            const char c = text_[pos_];
            if (c == '\n') {
                new_line();
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ':') {
                ++pos_;
                continue;
            }
            if (c == '}' || c == ']') {
                ++pos_;
                if (!open.empty()) {
                    if (open.back().range) open.back().range->end = here();
                    open.pop_back();
                }
                have_pending = false;
                continue;
            }
            if (!open.empty() && open.back().object && !have_pending) {
                // A key: the value after it gets the key's pointer.
                const std::string key = read_key();
                pending = key_path(open.back().pointer, key).str();
                have_pending = true;
                continue;
            }
            if (!have_pending) {  // an array element
                Frame& f = open.back();
                pending = index_path(f.pointer, f.next++).str();
            }
            ValueRange* range = nullptr;
            if (wanted_.count(pending) > 0) {
                range = &ranges[pending];
                range->begin = here();
            }
            have_pending = false;
            if ((c == '{' || c == '[') && (range || open.empty())) {
                open.push_back(Frame{pending, c == '{', range});
                ++pos_;
                continue;
            }
            if (c == '{' || c == '[') {
                // Nothing wanted lies inside: skip it whole, so that deep nesting costs one pass.
                skip_container();
            } else if (c == '"') {
                skip_string();
            } else {
                while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' && text_[pos_] != ']' &&
                       text_[pos_] != '\n' && text_[pos_] != ' ' && text_[pos_] != '\t' && text_[pos_] != '\r')
                    ++pos_;
            }
            if (range) range->end = here();
        }
        return ranges;
    }

private:
    TextPosition here() const { return {pos_, line_, static_cast<int>(pos_ - line_start_) + 1}; }
    void new_line() {
        ++line_;
        line_start_ = ++pos_;
    }
    /// Skips a string token from its opening quote; the text between the quotes.
    std::string_view skip_string() {
        const std::size_t start = ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
        const std::string_view inner = text_.substr(start, std::min(pos_, text_.size()) - start);
        ++pos_;
        return inner;
    }
    /// Skips a container from its opening bracket to its closing one, counting lines.
    void skip_container() {
        std::size_t depth = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"') {
                skip_string();
                continue;
            }
            if (c == '\n') {
                new_line();
                continue;
            }
            ++pos_;
            if (c == '{' || c == '[') ++depth;
            else if ((c == '}' || c == ']') && --depth == 0) return;
        }
    }
    /// A key as the parser decoded it.
    std::string read_key() {
        const std::size_t start = pos_;
        const std::string_view inner = skip_string();
        if (inner.find('\\') == std::string_view::npos) return std::string(inner);
        return nlohmann::json::parse(text_.substr(start, pos_ - start)).get<std::string>();
    }

    std::string_view text_;
    const std::unordered_set<std::string>& wanted_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::size_t line_start_ = 0;
};

}  // namespace

namespace {

/// The pointer and each enclosing one, which the scan must enter to reach it.
void want(std::string_view pointer, std::unordered_set<std::string>& wanted) {
    for (std::string p(pointer); !p.empty(); p.erase(p.rfind('/'))) wanted.insert(p);
}

/// The line of the value at `pointer`, or of the nearest enclosing value found.
int line_of(std::string_view pointer, const std::unordered_map<std::string, ValueRange>& ranges) {
    for (std::string p(pointer); !p.empty(); p.erase(p.rfind('/')))
        if (auto it = ranges.find(p); it != ranges.end()) return it->second.begin.line;
    return 0;
}

}  // namespace

void add_lines(std::string_view text, Diagnostics& diagnostics) {
    std::unordered_set<std::string> wanted;
    for (const Diagnostic& d : diagnostics)
        if (d.line == 0 && !d.path.empty()) want(d.path, wanted);
    if (wanted.empty()) return;
    const auto lines = LineScan(text, wanted).run();
    for (Diagnostic& d : diagnostics)
        if (d.line == 0 && !d.path.empty()) d.line = line_of(d.path, lines);
}

std::vector<int> value_lines(std::string_view text, std::span<const std::string_view> pointers) {
    std::unordered_set<std::string> wanted;
    for (std::string_view p : pointers) want(p, wanted);
    std::vector<int> out(pointers.size(), 0);
    if (wanted.empty()) return out;
    const auto lines = LineScan(text, wanted).run();
    for (std::size_t i = 0; i < pointers.size(); ++i) out[i] = line_of(pointers[i], lines);
    return out;
}

std::vector<std::optional<ValueRange>> value_ranges(std::string_view text, std::span<const std::string_view> pointers) {
    std::unordered_set<std::string> wanted;
    for (std::string_view p : pointers) want(p, wanted);
    wanted.insert("");
    const auto ranges = LineScan(text, wanted).run();
    std::vector<std::optional<ValueRange>> out(pointers.size());
    for (std::size_t i = 0; i < pointers.size(); ++i)
        if (auto it = ranges.find(std::string(pointers[i])); it != ranges.end()) out[i] = it->second;
    return out;
}

}  // namespace korvex::scene_file
