#pragma once
// The format of ConvertStringToVector3 compiled once: a regular expression in which "[x]", "[y]" and
// "[z]" stand for three numbers. Each placeholder becomes a named group of the number pattern
// below, and "^\s*" goes in front, so a match starts at the beginning of the text after optional
// white space; text after the matched part is ignored.
//
//     Vector3Format f(u"Vector3\\([x],[y],[z]\\)");
//     Vector3Format::Result r = f.parse(u"Vector3(1.5,-2,3e2)");   // r.value == (1.5, -2, 300)
//
// The expression is matched by PCRE2 on UTF-16 code units (unpaired surrogates are characters like
// any other), with Unicode classes for \s, \d and \w, JavaScript-style \xhh and \uhhhh escapes, and
// duplicate group names allowed. Matching is bounded by match, depth and heap limits, so that no
// format or source can stall a frame: a match that reaches one is a failure with a message.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/math/vector3.h"

namespace korvex {

class Vector3Format {
public:
    /// Number pattern N of each placeholder: optional sign, digits with an optional point (at
    /// least one digit after it), optional exponent.
    static constexpr std::u16string_view kNumber = u"[-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?";
    /// Limits of one match: backtracking steps, nesting depth and heap in KiB. A hostile format
    /// that reaches the first stops within a few milliseconds (docs/spatial.md).
    static constexpr std::uint32_t kMatchLimit = 50'000;
    static constexpr std::uint32_t kDepthLimit = 10'000;
    static constexpr std::uint32_t kHeapLimitKiB = 16 * 1024;

    /// Compiles `format`; one that is not a valid expression gives a format whose parses fail
    /// with error().
    explicit Vector3Format(std::u16string_view format);
    Vector3Format(Vector3Format&&) noexcept;
    Vector3Format& operator=(Vector3Format&&) noexcept;
    ~Vector3Format();

    /// The expression built from a format: "^\s*" followed by the format with every "[x]", then
    /// every "[y]", then every "[z]" replaced by "(?<x>" N ")" and so on.
    static std::u16string expression(std::u16string_view format);

    bool valid() const { return error_.empty(); }
    /// Why the format does not compile, with the offset in the format; empty when valid().
    const std::string& error() const { return error_; }

    struct Result {
        /// Components whose group captured nothing (no match, no such placeholder) are 0.
        Vector3 value;
        /// Empty unless the format is invalid, the match hit a limit, or a group of the format's own
        /// captured text that is not a number (that component is then 0).
        std::string error;
    };
    /// Matches `source` once. Not reentrant: the match data is reused between calls.
    Result parse(std::u16string_view source) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    std::string error_;
};

/// Reads a captured number in the invariant form: optional white space and sign, decimal digits
/// with an optional point, an optional exponent. Out-of-range values become ±infinity or round
/// towards zero as IEEE single precision does. False for any other text.
bool parse_vector_component(std::u16string_view text, float& out);

}  // namespace korvex
