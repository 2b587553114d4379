#include "korvex/host/values/fields.h"

#include <string>

#include "korvex/host/values/field_kinds.h"

namespace korvex {

std::string describe_shape(const FieldInfo& field) {
    return visit_field(field, [&](const auto&, auto kind) { return decltype(kind)::shape(field); });
}

}  // namespace korvex
