#include "korvex/host/actions/arrays/array_remove_value.h"

namespace korvex {

void ArrayRemoveValue::describe(Fields& f) {
    describe_array(f, "array to remove from");
    value.describe(f, ElementSlots::Role::input);
    f.add("everyOccurrence", everyOccurrence, {.help = "remove every equal element, not only the first"});
    f.add("notFoundEvent", notFoundEvent, {.help = "sent when no element equals the value"});
}

void ArrayRemoveValue::on_enter() {
    Array& a = array.array();
    const Scalar v = value.read(a.element());
    bool found = false;
    for (std::size_t i = 0; i < a.size();) {
        if (a.at(i) != v) {
            ++i;
            continue;
        }
        a.erase(i);
        found = true;
        if (!everyOccurrence) break;
    }
    if (found) a.commit();
    else send_event(notFoundEvent);
    finish();
}

}  // namespace korvex
