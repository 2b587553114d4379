// The vector parser's format and source on arbitrary text. The first byte picks how the rest
// becomes text: decoded as UTF-8, or taken as raw UTF-16 code units, little-endian (unpaired
// surrogates included). The first unit 0x1F splits it into format and source. A format must never
// crash or hang: invalid ones give (0, 0, 0) with a message, and matching stays within its limits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvex/host/core/text.h"
#include "korvex/spatial/vector3_format.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void replace_all(std::u16string& s, std::u16string_view from, const std::u16string& to) {
    for (std::size_t at = s.find(from); at != std::u16string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::u16string text;
    if (data[0] & 1) {
        for (std::size_t i = 1; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | (static_cast<unsigned>(data[i + 1]) << 8)));
    } else {
        text = korvex::utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    const std::size_t split = text.find(u'\x1F');
    const std::u16string_view format = std::u16string_view(text).substr(0, split);
    const std::u16string_view source =
        split == std::u16string::npos ? std::u16string_view() : std::u16string_view(text).substr(split + 1);

    // The one-pass expression is the three replacement passes in order.
    const std::u16string n(korvex::Vector3Format::kNumber);
    std::u16string expected(format);
    replace_all(expected, u"[x]", u"(?<x>" + n + u")");
    replace_all(expected, u"[y]", u"(?<y>" + n + u")");
    replace_all(expected, u"[z]", u"(?<z>" + n + u")");
    check(korvex::Vector3Format::expression(format) == u"^\\s*" + expected);

    const korvex::Vector3Format compiled(format);
    const korvex::Vector3Format::Result first = compiled.parse(source);
    if (!compiled.valid()) {
        check(first.value == korvex::Vector3::zero() && first.error == compiled.error() && !first.error.empty());
        return 0;
    }
    // Reusing the compiled expression gives what compiling anew gives.
    const korvex::Vector3Format::Result again = compiled.parse(source);
    const korvex::Vector3Format::Result fresh = korvex::Vector3Format(format).parse(source);
    for (const auto* r : {&again, &fresh}) {
        check(same(r->value.x, first.value.x) && same(r->value.y, first.value.y) && same(r->value.z, first.value.z));
        check(r->error == first.error);
    }
    // Only a group of the format's own can capture text that is not a number, and it reads as 0;
    // a number never reads as NaN.
    check(!std::isnan(first.value.x) && !std::isnan(first.value.y) && !std::isnan(first.value.z));
    return 0;
}
