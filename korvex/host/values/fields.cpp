#include "korvex/host/values/fields.h"

#include <charconv>
#include <string>

#include "korvex/host/values/field_kinds.h"

namespace korvex {

std::string describe_shape(const FieldInfo& field) {
    return visit_field(field, [&](const auto&, auto kind) { return decltype(kind)::shape(field); });
}

namespace {

/// The shortest text that reads back as the same double: "0", "0.5", "1e-07"; whole numbers in
/// full ("100000", not "1e+05"), as int fields' limits are read.
std::string bound_text(double v) {
    char buf[32];
    const bool whole = v > -1e15 && v < 1e15 && v == static_cast<double>(static_cast<long long>(v));
    const auto res =
        whole ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed) : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

}  // namespace

std::string describe_range(const FieldInfo& field) {
    if (field.min && field.max) return bound_text(*field.min) + " to " + bound_text(*field.max);
    if (field.min) return bound_text(*field.min) + " or more";
    if (field.max) return "at most " + bound_text(*field.max);
    return {};
}

}  // namespace korvex
