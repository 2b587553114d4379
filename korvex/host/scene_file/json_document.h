#pragma once
// The JSON side of scene files: parsing with located syntax errors (line and column), the parsed
// document the loader walks, and the pieces of messages that name JSON values and paths. What
// knows about the parsers and source positions stays here.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "korvex/host/core/diagnostic.h"

namespace korvex::scene_file {

class JsonValue;
using json = JsonValue;

/// One value of a parsed document; read-only, owned by its JsonDocument. An object holds each
/// key once (the last of duplicates), in byte order of the keys.
class JsonValue {
public:
    enum class Type : std::uint8_t { null, boolean, integer, unsigned_integer, floating, string, array, object };
    class Member;

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::null; }
    bool is_boolean() const { return type_ == Type::boolean; }
    bool is_number() const { return is_number_integer() || type_ == Type::floating; }
    /// Negative integers and non-negative ones alike.
    bool is_number_integer() const { return type_ == Type::integer || type_ == Type::unsigned_integer; }
    /// A non-negative integer.
    bool is_number_unsigned() const { return type_ == Type::unsigned_integer; }
    bool is_number_float() const { return type_ == Type::floating; }
    bool is_string() const { return type_ == Type::string; }
    bool is_array() const { return type_ == Type::array; }
    bool is_object() const { return type_ == Type::object; }

    /// Elements of an array or members of an object; 0 for null and 1 for any other value.
    std::size_t size() const { return is_array() || is_object() ? count_ : is_null() ? 0 : 1; }
    bool empty() const { return size() == 0; }
    /// Element `i` of an array (i < size()).
    const JsonValue& operator[](std::size_t i) const { return elements_[i]; }
    /// The member `key` of an object, or nullptr.
    const JsonValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// The member `key` of an object, or a null value when there is none.
    const JsonValue& operator[](std::string_view key) const;
    std::span<const Member> items() const;

    /// The text of a string value (UTF-8).
    std::string_view string() const { return {text_, count_}; }
    template <class T>
    T get() const;
    /// The value as JSON text, as messages quote it.
    std::string dump() const;

private:
    friend class JsonDocument;
    friend class JsonBuilder;
    Type type_ = Type::null;
    std::uint32_t count_ = 0;
    union {
        bool boolean_;
        std::int64_t integer_;
        std::uint64_t unsigned_ = 0;
        double floating_;
        const char* text_;
        const JsonValue* elements_;
        const Member* members_;
    };
};

class JsonValue::Member {
public:
    std::string_view key() const {
        std::uint32_t size;
        std::memcpy(&size, key_ - sizeof size, sizeof size);
        return {key_, size};
    }
    const JsonValue& value() const { return value_; }

private:
    friend class JsonBuilder;
    /// A key's text follows its size (4 bytes); keys are stored once per document however often
    /// they appear, so that a member takes a pointer and its value.
    static constexpr char kNoKey[sizeof(std::uint32_t) + 1] = {};
    const char* key_ = kNoKey + sizeof(std::uint32_t);
    JsonValue value_;
};

template <>
inline bool JsonValue::get<bool>() const {
    return boolean_;
}
template <>
inline std::int64_t JsonValue::get<std::int64_t>() const {
    return type_ == Type::floating ? static_cast<std::int64_t>(floating_) : integer_;
}
template <>
inline std::uint64_t JsonValue::get<std::uint64_t>() const {
    return type_ == Type::floating ? static_cast<std::uint64_t>(floating_) : unsigned_;
}
template <>
inline double JsonValue::get<double>() const {
    return type_ == Type::floating  ? floating_
           : type_ == Type::integer ? static_cast<double>(integer_)
                                    : static_cast<double>(unsigned_);
}
template <>
inline std::string JsonValue::get<std::string>() const {
    return std::string(string());
}

/// A parsed document: its values and the storage of their strings.
class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    /// Parses `text`. On failure, one error labelled `label` with the line and column (from 1,
    /// columns in characters) where parsing stopped, and false. When `text` has at least
    /// kParsePadding readable bytes past its end (a std::string with that much spare capacity),
    /// it is parsed where it is instead of being copied.
    bool parse(std::string_view text, const std::string& label, Diagnostics& errors, bool padded = false);
    /// Same, for text the document may release once it is parsed (the error pass still has it).
    bool parse(std::string&& text, const std::string& label, Diagnostics& errors);
    const JsonValue& root() const { return root_; }
    /// The memory the document's values and strings take.
    std::size_t bytes() const;
    /// Lets every value go: the root reads as null.
    void clear();

    /// Spare bytes past the end of a text that lets parse() read it in place.
    static const std::size_t kParsePadding;

    struct Storage;

private:
    bool parse_text(std::string_view text, const std::string& label, Diagnostics& errors, bool padded, std::string& release);
    std::unique_ptr<Storage> storage_;
    JsonValue root_;
};

/// Where a value is in a document, as a JSON pointer. Built on the stack as the loader walks down
/// and spelled out only for a message: a path refers to its parent (and a key to its text), so it
/// lives no longer than they do.
class JsonPath {
public:
    /// A path given whole: "" (the document) or a pointer such as "/settings".
    JsonPath(const char* pointer) : text_(pointer) {}
    JsonPath(const std::string& pointer) : text_(pointer) {}
    explicit JsonPath(std::string_view pointer) : text_(pointer) {}
    JsonPath(const JsonPath& parent, std::string_view key) : parent_(&parent), text_(key), kind_(Kind::key) {}
    JsonPath(const JsonPath& parent, std::size_t index) : parent_(&parent), index_(index), kind_(Kind::index) {}

    /// The JSON pointer; a long key is shortened, so that paths stay small however long the keys
    /// of a hostile file are.
    std::string str() const;
    /// Appends the JSON pointer to `out`.
    void append_to(std::string& out) const;

private:
    enum class Kind : std::uint8_t { whole, key, index };
    const JsonPath* parent_ = nullptr;
    std::string_view text_;
    std::size_t index_ = 0;
    Kind kind_ = Kind::whole;
};

/// The path of `key` under `base`.
inline JsonPath key_path(const JsonPath& base, std::string_view key) { return {base, key}; }
inline JsonPath index_path(const JsonPath& base, std::size_t i) { return {base, i}; }
/// What a value is, for "expected ..., got ...": "null", "an int", "an array of 3" and so on.
std::string got(const json& v);
std::string got(const nlohmann::json& v);
/// The value as a nlohmann document, for the parts of the format read with one.
nlohmann::json to_nlohmann(const JsonValue& v);

}  // namespace korvex::scene_file
