#pragma once
// A Text with a version that every write through it raises, so that a reader who kept the version
// can tell that the text is unchanged without reading its code units:
//
//     VersionedText shown;
//     shown = Text::from_utf8("Ready?");
//     const std::uint64_t seen = shown.version();
//     ...
//     if (shown.version() == seen) { /* still "Ready?" */ }
//
// Reads go through value() or the conversion to const Text&. There is no mutable access to the
// code units, so that no write can pass the version by; for_fields() hands out the Text for a
// field list to write, and counts as a write itself.

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "korvex/host/core/text.h"

namespace korvex {

class VersionedText {
public:
    /// None, at version 0.
    VersionedText() = default;
    VersionedText(Text value) : value_(std::move(value)) {}
    VersionedText(const VersionedText&) = default;
    VersionedText& operator=(const VersionedText& other) { return *this = other.value_; }
    VersionedText& operator=(Text value) {
        value_ = std::move(value);
        ++version_;
        return *this;
    }

    const Text& value() const { return value_; }
    operator const Text&() const { return value_; }
    bool is_none() const { return value_.is_none(); }
    bool empty() const { return value_.empty(); }
    std::size_t size() const { return value_.size(); }
    std::u16string_view view() const { return value_.view(); }
    std::string to_utf8() const { return value_.to_utf8(); }
    char16_t operator[](std::size_t i) const { return value_[i]; }

    void set_none() {
        value_.set_none();
        ++version_;
    }

    /// Goes up at every write; while it stays the same, so does the text.
    std::uint64_t version() const { return version_; }

    /// The Text itself, for a field list (Fields) that may write it: counts as a write, so the list
    /// must write before the version is read again (loading, cloning and inspection do).
    Text& for_fields() {
        ++version_;
        return value_;
    }

    friend bool operator==(const VersionedText& a, const VersionedText& b) { return a.value_ == b.value_; }
    friend bool operator==(const VersionedText& a, const Text& b) { return a.value_ == b; }

private:
    std::uint64_t version_ = 0;
    Text value_;
};

}  // namespace korvex
