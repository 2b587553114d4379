#include "korvex/host/scene_file/json_document.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "korvex/host/core/outside_text.h"
#include "korvex/host/core/page_advice.h"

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
    explicit ParseHandler(nlohmann::json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(nlohmann::json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(nlohmann::json::number_float_t v, const nlohmann::json::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(nlohmann::json::string_t& v) { return dom_.string(v); }
    bool binary(nlohmann::json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return dom_.start_object(n); }
    bool key(nlohmann::json::string_t& k) { return dom_.key(k); }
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
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom_;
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

/// The syntax check with line and column: the parser that locates its errors.
bool located_parse(std::string_view text, const std::string& label, nlohmann::json& doc, Diagnostics& errors) {
    // JSON has no raw NUL byte anywhere (a string writes it \u0000); the located parser would take
    // one as the end of the text and pass over whatever follows, so it is refused here, where it is.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const auto [line, column] = line_column(text, nul + 1);
        errors.push_back(Diagnostic{label, "", line, column,
                                    "syntax error: a NUL byte, which JSON allows nowhere (inside a string write "
                                    "\\u0000)"});
        return false;
    }
    ParseHandler handler(doc);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &handler) && !handler.failed();
    } catch (const std::exception& e) {
        errors.push_back(Diagnostic{label, "", 0, 0, "cannot parse: " + parser_message(e.what())});
        return false;
    }
    if (ok) return true;
    const auto [line, column] = line_column(text, handler.position());
    errors.push_back(
        Diagnostic{label, "", line, column, handler.failed() ? handler.message() : std::string("syntax error")});
    return false;
}

/// Whether the text escapes a UTF-16 surrogate ("\ud83d"): the fast parser's checks of surrogate
/// pairs are not the ones the format promises, so such text goes to the located parser.
bool has_surrogate_escape(std::string_view text) {
    for (std::size_t at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 1)) {
        if (at + 3 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D') &&
            std::strchr("89abcdefABCDEF", text[at + 3]) && text[at + 3] != '\0')
            return true;
    }
    return false;
}

}  // namespace

const std::size_t JsonDocument::kParsePadding = simdjson::SIMDJSON_PADDING;

/// Bump storage for values, members and strings; everything in it is trivially destructible.
struct JsonDocument::Storage {
    /// Blocks start at kBlock and double up to kLargestBlock, so that a small document takes
    /// little and a large one few blocks.
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    static constexpr std::size_t kLargestBlock = std::size_t{64} << 20;
    struct Block {
        std::byte* data;
        std::size_t size;
    };
    std::vector<Block> blocks;
    std::size_t next_block = kBlock;
    /// One run of blocks that is filled from the front.
    struct Run {
        std::byte* next = nullptr;
        std::size_t left = 0;
    };
    Run values;
    // Text goes into blocks of its own, unaligned, so that short strings take no padding.
    Run texts;
    /// Each distinct key once: slots of an open-addressed table, empty or a key's text.
    std::vector<const char*> keys = std::vector<const char*>(256, nullptr);
    std::size_t key_count = 0;
    /// What the blocks take together.
    std::size_t total = 0;

    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage() {
        for (const Block& b : blocks) free_pages(b.data, b.size);
    }

    std::byte* new_block(std::size_t size) {
        blocks.reserve(blocks.size() + 1);
        std::byte* data = allocate_pages(size);
        blocks.push_back(Block{data, size});
        total += size;
        return data;
    }
    std::byte* take(Run& run, std::size_t bytes) {
        if (bytes <= run.left) {
            std::byte* p = run.next;
            run.next += bytes;
            run.left -= bytes;
            return p;
        }
        // A large array or text gets a block of its own; the current block goes on being filled.
        if (bytes > next_block / 4) return new_block(bytes);
        run.next = new_block(next_block);
        run.left = next_block;
        next_block = std::min(2 * next_block, kLargestBlock);
        std::byte* p = run.next;
        run.next += bytes;
        run.left -= bytes;
        return p;
    }
    void* allocate(std::size_t bytes) {
        return take(values, (bytes + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1));
    }
    char* allocate_text(std::size_t bytes) { return reinterpret_cast<char*>(take(texts, bytes)); }
    template <class T>
    T* make(std::size_t n) {
        T* p = static_cast<T*>(allocate(std::max<std::size_t>(n, 1) * sizeof(T)));
        for (std::size_t i = 0; i < n; ++i) new (p + i) T();
        return p;
    }
    std::string_view copy(std::string_view s) {
        if (s.empty()) return {};
        char* p = allocate_text(s.size());
        std::memcpy(p, s.data(), s.size());
        return {p, s.size()};
    }

    /// The stored text of `key`, after its 4-byte size.
    const char* intern(std::string_view key) {
        const std::size_t hash = std::hash<std::string_view>{}(key);
        std::size_t mask = keys.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const char* k = keys[i];
            if (!k) break;
            std::uint32_t size;
            std::memcpy(&size, k - sizeof size, sizeof size);
            if (size == key.size() && std::memcmp(k, key.data(), key.size()) == 0) return k;
        }
        const auto size = static_cast<std::uint32_t>(key.size());
        char* p = allocate_text(sizeof size + key.size()) + sizeof size;
        std::memcpy(p - sizeof size, &size, sizeof size);
        if (!key.empty()) std::memcpy(p, key.data(), key.size());
        if (++key_count * 2 > keys.size()) grow();
        for (std::size_t i = hash & (keys.size() - 1);; i = (i + 1) & (keys.size() - 1))
            if (!keys[i]) {
                keys[i] = p;
                break;
            }
        return p;
    }
    void grow() {
        std::vector<const char*> old(keys.size() * 2, nullptr);
        old.swap(keys);
        const std::size_t mask = keys.size() - 1;
        for (const char* k : old) {
            if (!k) continue;
            std::uint32_t size;
            std::memcpy(&size, k - sizeof size, sizeof size);
            std::size_t i = std::hash<std::string_view>{}(std::string_view(k, size)) & mask;
            while (keys[i]) i = (i + 1) & mask;
            keys[i] = k;
        }
    }
};

/// Turns a parsed document into JsonValues.
class JsonBuilder {
public:
    explicit JsonBuilder(JsonDocument::Storage& storage) : storage_(storage) {}

    void from(simdjson::dom::element e, JsonValue& out) {
        using simdjson::dom::element_type;
        switch (e.type()) {
            case element_type::NULL_VALUE: out.type_ = JsonValue::Type::null; break;
            case element_type::BOOL:
                out.type_ = JsonValue::Type::boolean;
                out.boolean_ = e.get_bool().value_unsafe();
                break;
            case element_type::INT64: set_integer(e.get_int64().value_unsafe(), out); break;
            case element_type::UINT64:
                out.type_ = JsonValue::Type::unsigned_integer;
                out.unsigned_ = e.get_uint64().value_unsafe();
                break;
            case element_type::DOUBLE:
                out.type_ = JsonValue::Type::floating;
                out.floating_ = e.get_double().value_unsafe();
                break;
            case element_type::STRING: set_string(storage_.copy(e.get_string().value_unsafe()), out); break;
            case element_type::ARRAY: {
                const simdjson::dom::array a = e.get_array().value_unsafe();
                const std::size_t n = a.size();
                JsonValue* elements = storage_.make<JsonValue>(n);
                std::size_t i = 0;
                for (simdjson::dom::element x : a) from(x, elements[i++]);
                out.type_ = JsonValue::Type::array;
                out.count_ = static_cast<std::uint32_t>(n);
                out.elements_ = elements;
                break;
            }
            case element_type::OBJECT: {
                const simdjson::dom::object o = e.get_object().value_unsafe();
                const std::size_t n = o.size();
                JsonValue::Member* members = storage_.make<JsonValue::Member>(n);
                std::size_t i = 0;
                for (const simdjson::dom::key_value_pair kv : o) {
                    members[i].key_ = storage_.intern(kv.key);
                    from(kv.value, members[i].value_);
                    ++i;
                }
                finish_object(members, n, out);
                break;
            }
        }
    }

    /// The deepest nesting built by recursion: well inside the parser's own limit, and shallow
    /// enough for a thread's stack where frames are large (an address-sanitizer build's are 8 KB
    /// and more, so that the parser's 1,024 levels overran an 8 MB stack).
    static constexpr std::size_t kBuildDepth = 512;
    static_assert(kBuildDepth + 8 < simdjson::DEFAULT_MAX_DEPTH);

    /// Walks an on-demand parse into `out`, building each value as the parser reaches it (no
    /// parsed document is made first). Any error leaves `out` unfinished: the caller parses again
    /// with the located parser.
    simdjson::error_code from(simdjson::ondemand::value v, JsonValue& out) {
        using simdjson::ondemand::json_type;
        json_type type;
        if (auto e = v.type().get(type)) return e;
        // The parser does not check its depth itself, and each level is a frame of this walk:
        // deeper nesting is left to the located parser, which takes any depth without recursion.
        if ((type == json_type::array || type == json_type::object) && depth_ >= kBuildDepth) return simdjson::DEPTH_ERROR;
        switch (type) {
            case json_type::null: {
                bool null = false;
                if (auto e = v.is_null().get(null)) return e;
                if (!null) return simdjson::N_ATOM_ERROR;
                out.type_ = JsonValue::Type::null;
                return simdjson::SUCCESS;
            }
            case json_type::boolean: {
                bool b;
                if (auto e = v.get_bool().get(b)) return e;
                out.type_ = JsonValue::Type::boolean;
                out.boolean_ = b;
                return simdjson::SUCCESS;
            }
            case json_type::number: {
                // Read from the number's own text: the on-demand parser's number reading is not
                // exact for long mantissas.
                return read_number(v.raw_json_token(), out) ? simdjson::SUCCESS : simdjson::NUMBER_ERROR;
            }
            case json_type::string: {
                std::string_view text;
                if (auto e = v.get_string().get(text)) return e;
                set_string(storage_.copy(text), out);
                return simdjson::SUCCESS;
            }
            case json_type::array: {
                simdjson::ondemand::array a;
                if (auto e = v.get_array().get(a)) return e;
                // Elements gather in this depth's scratch list, then move to the document at
                // their count, which is known only at the end.
                std::vector<JsonValue>& scratch = scratch_at(elements_);
                const std::size_t first = scratch.size();
                for (auto element : a) {
                    simdjson::ondemand::value x;
                    if (auto e = std::move(element).get(x)) return unwind(elements_, first, e);
                    scratch.emplace_back();
                    ++depth_;
                    const auto e = from(x, scratch.back());
                    --depth_;
                    if (e) return unwind(elements_, first, e);
                }
                const std::size_t n = scratch.size() - first;
                JsonValue* elements = storage_.make<JsonValue>(n);
                std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(first), scratch.end(), elements);
                scratch.resize(first);
                out.type_ = JsonValue::Type::array;
                out.count_ = static_cast<std::uint32_t>(n);
                out.elements_ = elements;
                return simdjson::SUCCESS;
            }
            case json_type::object: {
                simdjson::ondemand::object o;
                if (auto e = v.get_object().get(o)) return e;
                std::vector<JsonValue::Member>& scratch = scratch_at(members_);
                const std::size_t first = scratch.size();
                for (auto member : o) {
                    simdjson::ondemand::field field;
                    if (auto e = std::move(member).get(field)) return unwind(members_, first, e);
                    std::string_view key;
                    if (auto e = field.unescaped_key().get(key)) return unwind(members_, first, e);
                    scratch.emplace_back();
                    scratch.back().key_ = storage_.intern(key);
                    ++depth_;
                    const auto e = from(field.value(), scratch.back().value_);
                    --depth_;
                    if (e) return unwind(members_, first, e);
                }
                const std::size_t n = scratch.size() - first;
                JsonValue::Member* members = storage_.make<JsonValue::Member>(n);
                std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(first), scratch.end(), members);
                scratch.resize(first);
                finish_object(members, n, out);
                return simdjson::SUCCESS;
            }
        }
        return simdjson::INCORRECT_TYPE;
    }

    /// Without recursion: the located parser takes any depth.
    void from(const nlohmann::json& root, JsonValue& root_out) {
        std::vector<std::pair<const nlohmann::json*, JsonValue*>> todo{{&root, &root_out}};
        while (!todo.empty()) {
            const auto [j, out] = todo.back();
            todo.pop_back();
            switch (j->type()) {
                case nlohmann::json::value_t::null:
                case nlohmann::json::value_t::discarded:
                case nlohmann::json::value_t::binary: out->type_ = JsonValue::Type::null; break;
                case nlohmann::json::value_t::boolean:
                    out->type_ = JsonValue::Type::boolean;
                    out->boolean_ = j->get<bool>();
                    break;
                case nlohmann::json::value_t::number_integer: set_integer(j->get<std::int64_t>(), *out); break;
                case nlohmann::json::value_t::number_unsigned:
                    out->type_ = JsonValue::Type::unsigned_integer;
                    out->unsigned_ = j->get<std::uint64_t>();
                    break;
                case nlohmann::json::value_t::number_float:
                    out->type_ = JsonValue::Type::floating;
                    out->floating_ = j->get<double>();
                    break;
                case nlohmann::json::value_t::string:
                    set_string(storage_.copy(j->get_ref<const std::string&>()), *out);
                    break;
                case nlohmann::json::value_t::array: {
                    JsonValue* elements = storage_.make<JsonValue>(j->size());
                    for (std::size_t i = 0; i < j->size(); ++i) todo.emplace_back(&(*j)[i], &elements[i]);
                    out->type_ = JsonValue::Type::array;
                    out->count_ = static_cast<std::uint32_t>(j->size());
                    out->elements_ = elements;
                    break;
                }
                case nlohmann::json::value_t::object: {
                    // Its members are unique and in byte order of their keys already.
                    JsonValue::Member* members = storage_.make<JsonValue::Member>(j->size());
                    std::size_t i = 0;
                    for (const auto& item : j->items()) {
                        members[i].key_ = storage_.intern(item.key());
                        todo.emplace_back(&item.value(), &members[i].value_);
                        ++i;
                    }
                    out->type_ = JsonValue::Type::object;
                    out->count_ = static_cast<std::uint32_t>(i);
                    out->members_ = members;
                    break;
                }
            }
        }
    }

private:
    /// A JSON number, typed as the located parser types it: an integer that fits in 64 bits (signed
    /// when negative), else a double. False for what is not a number or is out of a double's range,
    /// which the located parser then reports.
    static bool read_number(std::string_view token, JsonValue& out) {
        while (!token.empty() &&
               (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
            token.remove_suffix(1);
        const char* p = token.data();
        const char* const end = p + token.size();
        const auto digits = [&] {
            const char* start = p;
            while (p != end && *p >= '0' && *p <= '9') ++p;
            return p - start;
        };
        if (p != end && *p == '-') ++p;
        const char* const first = p;
        const auto whole = digits();
        if (whole == 0 || (*first == '0' && whole > 1)) return false;
        bool integer = true;
        if (p != end && *p == '.') {
            ++p;
            if (digits() == 0) return false;
            integer = false;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != end && (*p == '+' || *p == '-')) ++p;
            if (digits() == 0) return false;
            integer = false;
        }
        if (p != end) return false;
        if (integer) {
            if (token.front() == '-') {
                std::int64_t v;
                if (const auto r = std::from_chars(token.data(), end, v); r.ec == std::errc() && r.ptr == end) {
                    set_integer(v, out);
                    return true;
                }
            } else {
                std::uint64_t v;
                if (const auto r = std::from_chars(token.data(), end, v); r.ec == std::errc() && r.ptr == end) {
                    out.type_ = JsonValue::Type::unsigned_integer;
                    out.unsigned_ = v;
                    return true;
                }
            }
        }
        double v;
        const auto r = std::from_chars(token.data(), end, v);
        if (r.ec != std::errc() || r.ptr != end) return false;
        out.type_ = JsonValue::Type::floating;
        out.floating_ = v;
        return true;
    }

    /// This depth's list; the lists are made once for the parser's whole depth, so that the one a
    /// caller holds stays where it is while deeper values fill theirs.
    template <class T>
    std::vector<T>& scratch_at(std::vector<std::vector<T>>& lists) {
        if (lists.empty()) lists.resize(simdjson::DEFAULT_MAX_DEPTH);
        return lists[depth_];
    }
    template <class T>
    simdjson::error_code unwind(std::vector<std::vector<T>>& lists, std::size_t first, simdjson::error_code e) {
        lists[depth_].resize(first);
        return e;
    }
    /// Values being gathered, one list per depth of the walk.
    std::vector<std::vector<JsonValue>> elements_;
    std::vector<std::vector<JsonValue::Member>> members_;
    std::size_t depth_ = 0;

    static void set_integer(std::int64_t v, JsonValue& out) {
        // A non-negative integer reads as unsigned, as the located parser reads it.
        out.type_ = v < 0 ? JsonValue::Type::integer : JsonValue::Type::unsigned_integer;
        out.integer_ = v;
    }
    static void set_string(std::string_view s, JsonValue& out) {
        out.type_ = JsonValue::Type::string;
        out.text_ = s.data();
        out.count_ = static_cast<std::uint32_t>(s.size());
    }
    /// Sorts the members by key and keeps the last of each duplicate, as the document promises.
    /// Keys that come in order cost one pass; the few members of a typical object are sorted in
    /// place, without the buffer a general stable sort allocates.
    static void finish_object(JsonValue::Member* members, std::size_t n, JsonValue& out) {
        const auto before = [](const JsonValue::Member& a, const JsonValue::Member& b) { return a.key() < b.key(); };
        bool duplicates = false;
        std::size_t i = 1;
        for (; i < n; ++i) {
            // Keys are stored once, so equal keys have the same text.
            const int order = members[i - 1].key_ == members[i].key_ ? 0 : members[i - 1].key().compare(members[i].key());
            if (order > 0) break;
            duplicates |= order == 0;
        }
        if (i < n) {
            if (n <= 16) {
                // Insertion sort: stable, and quick for a handful.
                for (std::size_t j = i; j < n; ++j) {
                    JsonValue::Member m = members[j];
                    std::size_t k = j;
                    for (; k > 0 && before(m, members[k - 1]); --k) members[k] = members[k - 1];
                    members[k] = m;
                }
            } else {
                std::stable_sort(members, members + n, before);
            }
            duplicates = true;  // not known yet: looked for below
        }
        std::size_t kept = n;
        if (duplicates) {
            kept = 0;
            for (std::size_t j = 0; j < n; ++j) {
                if (j + 1 < n && members[j + 1].key_ == members[j].key_) continue;  // the same stored key
                members[kept++] = members[j];
            }
        }
        out.type_ = JsonValue::Type::object;
        out.count_ = static_cast<std::uint32_t>(kept);
        out.members_ = members;
    }

    JsonDocument::Storage& storage_;
};

JsonDocument::JsonDocument() : storage_(std::make_unique<Storage>()) {}
std::size_t JsonDocument::bytes() const { return storage_->total; }
void JsonDocument::clear() {
    storage_ = std::make_unique<Storage>();
    root_ = JsonValue();
}
JsonDocument::~JsonDocument() = default;

bool JsonDocument::parse(std::string_view text, const std::string& label, Diagnostics& errors, bool padded) {
    std::string none;
    return parse_text(text, label, errors, padded, none);
}

bool JsonDocument::parse(std::string&& text, const std::string& label, Diagnostics& errors) {
    return parse_text(text, label, errors, text.capacity() - text.size() >= kParsePadding, text);
}

bool JsonDocument::parse_text(std::string_view text, const std::string& label, Diagnostics& errors, bool padded,
                              std::string& release) {
    const std::size_t before = errors.size();
    try {
        // The fast parser first; the located one only when it refuses the text (to say where, or
        // to read what it does not: nesting past its depth limit, integers beyond 64 bits, a
        // byte-order mark), or for what only the located one reads as this format does.
        if (!has_surrogate_escape(text) && text.size() < std::numeric_limits<std::uint32_t>::max()) {
            // Parsed on demand: each value goes into the document as the parser reaches it, so
            // that no parsed document of the parser's own is made first (that would take several
            // times the text's size).
            simdjson::padded_string copy;
            std::string_view source = text;
            if (!padded) {
                copy = simdjson::padded_string(text);
                source = copy;
            }
            simdjson::ondemand::parser parser;
            simdjson::ondemand::document parsed;
            simdjson::ondemand::value root;
            if (!parser.iterate(source.data(), source.size(), source.size() + kParsePadding).get(parsed) &&
                !parsed.get_value().get(root) && !JsonBuilder(*storage_).from(root, root_) &&
                parsed.current_location().error() == simdjson::OUT_OF_BOUNDS) {
                std::string().swap(release);
                return true;
            }
            // Refused (or with something after the value): what was built so far goes.
            storage_ = std::make_unique<Storage>();
            root_ = JsonValue();
        }
        nlohmann::json doc;
        if (!located_parse(text, label, doc, errors)) return false;
        JsonBuilder(*storage_).from(doc, root_);
        return true;
    } catch (const std::exception& e) {
        errors.resize(before);
        root_ = JsonValue();
        errors.push_back(Diagnostic{label, "", 0, 0, "cannot parse: " + parser_message(e.what())});
        return false;
    }
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const Member* end = members_ + count_;
    if (count_ <= 8) {
        // A small object is scanned: lengths first, so that most keys are passed over without
        // comparing their text.
        for (const Member* m = members_; m != end; ++m)
            if (m->key().size() == key.size() && m->key() == key) return &m->value();
        return nullptr;
    }
    const Member* it = std::lower_bound(members_, end, key, [](const Member& m, std::string_view k) { return m.key() < k; });
    return it != end && it->key() == key ? &it->value() : nullptr;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    static const JsonValue null{};
    const JsonValue* v = find(key);
    return v ? *v : null;
}

std::span<const JsonValue::Member> JsonValue::items() const {
    if (!is_object()) return {};
    return {members_, count_};
}

nlohmann::json to_nlohmann(const JsonValue& root) {
    // Without recursion, as deep as the document goes.
    nlohmann::json out;
    std::vector<std::pair<const JsonValue*, nlohmann::json*>> todo{{&root, &out}};
    while (!todo.empty()) {
        const auto [v, dst] = todo.back();
        todo.pop_back();
        switch (v->type()) {
            case JsonValue::Type::null: *dst = nullptr; break;
            case JsonValue::Type::boolean: *dst = v->get<bool>(); break;
            case JsonValue::Type::integer: *dst = v->get<std::int64_t>(); break;
            case JsonValue::Type::unsigned_integer: *dst = v->get<std::uint64_t>(); break;
            case JsonValue::Type::floating: *dst = v->get<double>(); break;
            case JsonValue::Type::string: *dst = std::string(v->string()); break;
            case JsonValue::Type::array:
                *dst = nlohmann::json::array();
                dst->get_ref<nlohmann::json::array_t&>().resize(v->size());
                for (std::size_t i = 0; i < v->size(); ++i) todo.emplace_back(&(*v)[i], &(*dst)[i]);
                break;
            case JsonValue::Type::object:
                *dst = nlohmann::json::object();
                for (const auto& m : v->items()) todo.emplace_back(&m.value(), &(*dst)[std::string(m.key())]);
                break;
        }
    }
    return out;
}

std::string JsonValue::dump() const { return to_nlohmann(*this).dump(); }

void JsonPath::append_to(std::string& out) const {
    if (parent_) parent_->append_to(out);
    switch (kind_) {
        case Kind::whole: out += text_; break;
        case Kind::key:
            out += '/';
            for (char c : shorten_outside(text_)) {
                if (c == '~') out += "~0";
                else if (c == '/') out += "~1";
                else out += c;
            }
            break;
        case Kind::index:
            out += '/';
            out += std::to_string(index_);
            break;
    }
}

std::string JsonPath::str() const {
    std::string out;
    append_to(out);
    return out;
}

std::string got(const json& v) {
    switch (v.type()) {
        case json::Type::null: return "null";
        case json::Type::boolean: return "a bool";
        case json::Type::integer:
        case json::Type::unsigned_integer: return "an int";
        case json::Type::floating: return "a float";
        case json::Type::string: return "a string";
        case json::Type::array: return "an array of " + std::to_string(v.size());
        case json::Type::object: return "an object";
    }
    return "a value";
}

std::string got(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a bool";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "an int";
        case nlohmann::json::value_t::number_float: return "a float";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "an array of " + std::to_string(v.size());
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded: break;
    }
    return "a value";
}

}  // namespace korvex::scene_file
