#include "korvex/host/actions/convert/float_to_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "korvex/host/actions/text/text_ops.h"

namespace korvex {

namespace {
constexpr int kMaxDecimals = 9;
}  // namespace

const EnumType& FloatToText::format_type() {
    static const EnumType type{"FloatTextFormat", {{"fixed", 0}, {"general", 1}}};
    return type;
}

void FloatToText::describe(Fields& f) {
    f.add("floatValue", floatValue, {.required = true, .help = "the float to write"});
    f.add("format", format, format_type(),
          {.help = "fixed (decimals after the point) or general (significant digits, exponent where shorter)"});
    f.add("decimals", decimals,
          {.help = "fixed: digits after the point; general: significant digits, 0 the shortest exact text",
           .min = 0.0,
           .max = static_cast<double>(kMaxDecimals)});
    f.add("storeResult", storeResult, {.required = true, .help = "text variable that receives the text"});
    describe_every_frame(f);
}

std::string_view FloatToText::write(float value, Format format, int decimals, char (&buffer)[64]) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // A bound variable may hold any int; the declared range only checks constants.
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    std::to_chars_result r;
    if (format == Format::fixed)
        r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    else if (decimals == 0) r = std::to_chars(buffer, buffer + sizeof buffer, value);
    else r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, decimals);
    return std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer));
}

std::string FloatToText::write(float value, Format format, int decimals) {
    char buffer[64];
    return std::string(write(value, format, decimals, buffer));
}

// Into the variable's own buffer: a text that does not grow is written without allocating.
void FloatToText::run() {
    char buffer[64];
    store_ascii(storeResult, write(floatValue.value(), format, decimals.value(), buffer));
}

}  // namespace korvex
