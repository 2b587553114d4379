#pragma once
// Edits a JSON text while keeping every byte that is not edited: values are replaced where they
// stand and new object members are added before the object's closing brace. Authoring tools use it
// to write generated values back into a hand-formatted scene file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvex {

class JsonSourceEdit {
public:
    /// Throws nlohmann::json::parse_error when `source` is not JSON.
    explicit JsonSourceEdit(std::string source);

    /// The parsed document, as it stands before the edits.
    const nlohmann::json& document() const { return document_; }

    /// Sets the value at `pointer`: replaced in place when it exists, otherwise added as the last
    /// member of its parent, which must be an object (made too when it is a missing object member
    /// of an existing object). Throws std::invalid_argument when the parent is not there.
    void set(const nlohmann::json::json_pointer& pointer, const nlohmann::json& value);
    /// Same, keeping the order of an object's members as given.
    void set(const nlohmann::json::json_pointer& pointer, const nlohmann::ordered_json& value);

    /// The source with every edit applied.
    std::string result() const;

private:
    struct Span {
        std::size_t begin = 0;  ///< first byte of the value
        std::size_t end = 0;    ///< one past its last byte
    };
    struct Edit {
        std::size_t begin;
        std::size_t end;
        std::string text;
    };
    template <class Json>
    void set_value(const nlohmann::json::json_pointer& pointer, const Json& value);
    void index(std::size_t& pos, const std::string& pointer);
    std::optional<Span> span_of(const std::string& pointer) const;
    /// The indentation of the line that holds `pos`.
    std::string indentation_at(std::size_t pos) const;

    std::string source_;
    nlohmann::json document_;
    std::vector<std::pair<std::string, Span>> spans_;
    std::vector<Edit> edits_;
    /// Members added so far, by the pointer of the object they were added to.
    std::vector<std::string> added_to_;
};

}  // namespace korvex
