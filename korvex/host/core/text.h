#pragma once
// Nullable UTF-16 text: the value type of every text variable and parameter.

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvex {

/// A sequence of UTF-16 code units that may also be none. None and empty are different values:
/// ciphers and filters work on code units and tell the two apart.
class Text {
public:
    /// None.
    Text() = default;
    Text(std::u16string units) : units_(std::move(units)) {}
    Text(const char16_t* units) : units_(std::u16string(units)) {}
    Text(std::u16string_view units) : units_(std::u16string(units)) {}

    static Text none() { return Text(); }
    /// Empty but not none.
    static Text empty_text() { return Text(std::u16string()); }
    /// Decodes UTF-8; ill-formed sequences become U+FFFD.
    static Text from_utf8(std::string_view utf8);

    bool is_none() const { return !units_.has_value(); }
    /// True for none and for empty text.
    bool is_none_or_empty() const { return !units_ || units_->empty(); }
    bool empty() const { return !units_ || units_->empty(); }
    std::size_t size() const { return units_ ? units_->size() : 0; }

    /// The code units; none reads as empty.
    std::u16string_view view() const { return units_ ? std::u16string_view(*units_) : std::u16string_view(); }
    /// Mutable code units; none becomes empty first.
    std::u16string& units() {
        if (!units_) units_.emplace();
        return *units_;
    }
    char16_t operator[](std::size_t i) const { return (*units_)[i]; }

    /// Encodes as UTF-8; none gives "" and unpaired surrogates become U+FFFD.
    std::string to_utf8() const;

    void set_none() { units_.reset(); }

    friend bool operator==(const Text&, const Text&) = default;

private:
    std::optional<std::u16string> units_;
};

/// UTF-8 to UTF-16 and back through ICU, substituting U+FFFD for ill-formed input.
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

}  // namespace korvex
