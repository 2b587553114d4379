#include "korvex/host/scene_file/json_source_edit.h"

#include <algorithm>
#include <stdexcept>

namespace korvex {

namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skip_space(const std::string& s, std::size_t& pos) {
    while (pos < s.size() && is_space(s[pos])) ++pos;
}

/// Moves past a string token that starts at pos (the opening quote).
void skip_string(const std::string& s, std::size_t& pos) {
    ++pos;
    while (pos < s.size() && s[pos] != '"') pos += s[pos] == '\\' ? 2 : 1;
    ++pos;
}

std::string escape_token(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}
}  // namespace

JsonSourceEdit::JsonSourceEdit(std::string source) : source_(std::move(source)) {
    document_ = nlohmann::json::parse(source_);  // validates, so the scan below may trust the syntax
    std::size_t pos = 0;
    skip_space(source_, pos);
    index(pos, "");
}

void JsonSourceEdit::index(std::size_t& pos, const std::string& pointer) {
    const std::size_t begin = pos;
    const char c = source_[pos];
    if (c == '{' || c == '[') {
        ++pos;
        std::size_t element = 0;
        for (;;) {
            skip_space(source_, pos);
            if (source_[pos] == '}' || source_[pos] == ']') {
                ++pos;
                break;
            }
            std::string child;
            if (c == '{') {
                const std::size_t key_begin = pos;
                skip_string(source_, pos);
                const auto key = nlohmann::json::parse(source_.substr(key_begin, pos - key_begin)).get<std::string>();
                child = pointer + "/" + escape_token(key);
                skip_space(source_, pos);
                ++pos;  // ':'
                skip_space(source_, pos);
            } else {
                child = pointer + "/" + std::to_string(element++);
            }
            index(pos, child);
            skip_space(source_, pos);
            if (source_[pos] == ',') ++pos;
        }
    } else if (c == '"') {
        skip_string(source_, pos);
    } else {
        while (pos < source_.size() && !is_space(source_[pos]) && source_[pos] != ',' && source_[pos] != '}' &&
               source_[pos] != ']')
            ++pos;
    }
    spans_.emplace_back(pointer, Span{begin, pos});
}

std::optional<JsonSourceEdit::Span> JsonSourceEdit::span_of(const std::string& pointer) const {
    // From the back: of a key given twice the parser keeps the last, and so must the edits.
    for (auto it = spans_.rbegin(); it != spans_.rend(); ++it)
        if (it->first == pointer) return it->second;
    return std::nullopt;
}

std::string JsonSourceEdit::indentation_at(std::size_t pos) const {
    std::size_t line = source_.rfind('\n', pos == 0 ? 0 : pos - 1);
    line = line == std::string::npos ? 0 : line + 1;
    std::size_t end = line;
    while (end < source_.size() && (source_[end] == ' ' || source_[end] == '\t')) ++end;
    return source_.substr(line, end - line);
}

void JsonSourceEdit::set(const nlohmann::json::json_pointer& pointer, const nlohmann::json& value) {
    set_value(pointer, value);
}

void JsonSourceEdit::set(const nlohmann::json::json_pointer& pointer, const nlohmann::ordered_json& value) {
    set_value(pointer, value);
}

template <class Json>
void JsonSourceEdit::set_value(const nlohmann::json::json_pointer& pointer, const Json& value) {
    const std::string path = pointer.to_string();
    if (auto span = span_of(path)) {
        edits_.push_back({span->begin, span->end, value.dump()});
        return;
    }
    const nlohmann::json::json_pointer parent = pointer.parent_pointer();
    const auto parent_span = span_of(parent.to_string());
    if (!parent_span) {
        if (parent.empty()) throw std::invalid_argument("no value at \"" + path + "\" and no object to add it to");
        // A missing object member of an existing object: add the whole object at once.
        Json wrapped = Json::object();
        wrapped[pointer.back()] = value;
        set_value(parent, wrapped);
        return;
    }
    if (source_[parent_span->begin] != '{')
        throw std::invalid_argument("cannot add \"" + path + "\": its parent is not an object");

    const std::string member = Json(pointer.back()).dump() + ": " + value.dump();
    // Insert after the last member (or the opening brace of an empty object), on a line of its own
    // with the indentation of the members before it.
    std::size_t close = parent_span->end - 1;
    std::size_t last = close;
    while (last > parent_span->begin && is_space(source_[last - 1])) --last;
    const bool empty = last == parent_span->begin + 1 &&
                       std::find(added_to_.begin(), added_to_.end(), parent.to_string()) == added_to_.end();
    added_to_.push_back(parent.to_string());
    const bool multiline = source_.find('\n', parent_span->begin) < close;
    std::string text;
    if (multiline) {
        const std::string outer = indentation_at(close);
        std::string inner = empty ? outer + "  " : indentation_at(last - 1);
        text = (empty ? "\n" : ",\n") + inner + member;
    } else {
        text = (empty ? "" : ", ") + member;
    }
    edits_.push_back({last, last, text});
}

std::string JsonSourceEdit::result() const {
    // Back to front, so that earlier offsets stay valid; of several insertions at one place the
    // latest goes in first, which leaves them in the order they were made.
    std::vector<std::size_t> order(edits_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return edits_[a].begin != edits_[b].begin ? edits_[a].begin > edits_[b].begin : a > b;
    });
    std::string out = source_;
    for (std::size_t i : order) out.replace(edits_[i].begin, edits_[i].end - edits_[i].begin, edits_[i].text);
    return out;
}

}  // namespace korvex
