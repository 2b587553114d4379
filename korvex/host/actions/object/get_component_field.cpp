#include "korvex/host/actions/object/get_component_field.h"

namespace korvex {

void GetComponentField::describe(Fields& f) {
    describe_target(f, ElementSlots::Role::output);
    f.add("everyFrame", everyFrame, {.help = "read again every frame"});
}

void GetComponentField::on_enter() {
    get();
    if (!everyFrame) finish();
}

void GetComponentField::get() {
    const FieldInfo* field = find_field();
    if (!field) return;
    if (const std::optional<Scalar> v = read_field(*field)) value.write(*v);
}

}  // namespace korvex
