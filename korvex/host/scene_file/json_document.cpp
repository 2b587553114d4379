#include "korvex/host/scene_file/json_document.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "korvex/host/core/outside_text.h"

namespace korvex::scene_file {

namespace {

/// The parser's own message, without its prefix, with every byte outside printable ASCII escaped
/// (it may quote ill-formed UTF-8 from the input).
std::string parser_message(std::string_view what) {
    if (what.substr(0, 1) == "[") {
        const auto close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    if (what.substr(0, 11) == "parse error") {
        const auto column = what.find("column ");
        const auto colon = what.find(": ", column == std::string_view::npos ? 0 : column);
        if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    std::string out;
    for (char ch : what) {
        if (out.size() >= 240) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

/// Builds the document tree and reports where parsing stopped, for syntax and number errors alike.
class ParseHandler {
public:
    explicit ParseHandler(json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return dom_.start_object(n); }
    bool key(json::string_t& k) { return dom_.key(k); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t n) { return dom_.start_array(n); }
    bool end_array() { return dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        failed_ = true;
        position_ = position;
        message_ = parser_message(ex.what());
        return false;
    }

    bool failed() const { return failed_; }
    std::size_t position() const { return position_; }
    const std::string& message() const { return message_; }

private:
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    bool failed_ = false;
    std::size_t position_ = 0;
    std::string message_;
};

int clamp_int(std::size_t n) {
    return n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : static_cast<int>(n);
}

/// Line and column (from 1, columns in characters) of the character the parser read last.
std::pair<int, int> line_column(std::string_view text, std::size_t chars_read) {
    const std::size_t offset = std::min(chars_read == 0 ? 0 : chars_read - 1, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    std::size_t column = 1;
    for (std::size_t i = line_start; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    return {clamp_int(line), clamp_int(column)};
}

}  // namespace

bool parse(std::string_view text, const std::string& label, json& doc, Diagnostics& errors) {
    ParseHandler handler(doc);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &handler) && !handler.failed();
    } catch (const std::exception& e) {
        errors.push_back(Diagnostic{label, "", 0, 0, "cannot parse: " + parser_message(e.what())});
        return false;
    }
    if (ok) return true;
    const auto [line, column] = line_column(text, handler.position());
    errors.push_back(Diagnostic{label, "", line, column,
                                handler.failed() ? handler.message() : std::string("syntax error")});
    return false;
}

/// The JSON pointer of `key` under `base`; a long key is shortened, so that paths stay small
/// however long the keys of a hostile file are.
std::string key_path(const std::string& base, std::string_view key) {
    std::string p = base;
    p += '/';
    for (char c : shorten_outside(key)) {
        if (c == '~') p += "~0";
        else if (c == '/') p += "~1";
        else p += c;
    }
    return p;
}


std::string index_path(const std::string& base, std::size_t i) { return base + "/" + std::to_string(i); }

std::string got(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an int";
        case json::value_t::number_float: return "a float";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array of " + std::to_string(v.size());
        case json::value_t::object: return "an object";
        case json::value_t::binary:
        case json::value_t::discarded: break;
    }
    return "a value";
}

}  // namespace korvex::scene_file
