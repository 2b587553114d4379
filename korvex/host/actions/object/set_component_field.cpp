#include "korvex/host/actions/object/set_component_field.h"

#include <cmath>
#include <string>

#include "korvex/host/core/outside_text.h"

namespace korvex {

void SetComponentField::describe(Fields& f) {
    describe_target(f, ElementSlots::Role::input);
    f.add("everyFrame", everyFrame, {.help = "write again every frame"});
}

void SetComponentField::on_enter() {
    put();
    if (!everyFrame) finish();
}

void SetComponentField::put() {
    const FieldInfo* field = find_field();
    if (!field) return;
    const std::optional<Kind> kind = value_kind(*field);
    if (!kind) return;
    const Scalar v = value.read(*kind);
    // The component relies on its declared range, as it does when a scene file sets the field.
    std::optional<double> number;
    if (const int* i = std::get_if<int>(&v)) number = *i;
    if (const float* x = std::get_if<float>(&v)) number = *x;
    if (number && (field->min || field->max) && (std::isnan(*number) || !in_range(*field, *number))) {
        log_error("field " + quote_outside(std::string(field->name)) + " must be " + describe_range(*field) + ": not set");
        return;
    }
    write_field(*field, v);
}

}  // namespace korvex
