#include "korvex/host/actions/compare_float.h"

#include <cmath>

namespace korvex {

void CompareFloat::describe(Fields& f) {
    f.add("floatValue1", floatValue1, {.required = true, .help = "first value"});
    f.add("floatValue2", floatValue2, {.required = true, .help = "second value"});
    f.add("tolerance", tolerance, {.help = "values at most this far apart are equal", .min = 0.0});
    f.add("equalEvent", equalEvent, {.help = "sent when the values are equal within the tolerance"});
    f.add("lessEvent", lessEvent, {.help = "sent when the first value is less than the second"});
    f.add("greaterEvent", greaterEvent, {.help = "sent when the first value is greater than the second"});
    f.add("everyFrame", everyFrame, {.help = "compare again every frame"});
}

void CompareFloat::on_enter() {
    compare();
    if (!everyFrame) finish();
}

void CompareFloat::compare() {
    const float a = floatValue1.value();
    const float b = floatValue2.value();
    // A NaN is neither equal to, less nor greater than anything: no event.
    if (std::isnan(a) || std::isnan(b)) return;
    // fmax also turns a NaN tolerance into 0, since it returns the operand that is a number.
    const float t = std::fmax(tolerance.value(), 0.0f);
    // Equality is tested first, so the tolerance wins over the order: 1.0 and 1.25 are equal with
    // tolerance 0.25, but send lessEvent with 0.1.
    if (std::fabs(a - b) <= t) send_event(equalEvent);
    else send_event(a < b ? lessEvent : greaterEvent);
}

}  // namespace korvex
