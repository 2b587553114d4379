#include "korvex/host/actions/compare_int.h"

namespace korvex {

void CompareInt::describe(Fields& f) {
    f.add("intValue1", intValue1, {.required = true, .help = "first value"});
    f.add("intValue2", intValue2, {.required = true, .help = "second value"});
    f.add("equalEvent", equalEvent, {.help = "sent when the values are equal"});
    f.add("lessEvent", lessEvent, {.help = "sent when the first value is less than the second"});
    f.add("greaterEvent", greaterEvent, {.help = "sent when the first value is greater than the second"});
    f.add("everyFrame", everyFrame, {.help = "compare again every frame"});
}

void CompareInt::on_enter() {
    compare();
    if (!everyFrame) finish();
}

void CompareInt::compare() {
    const int a = intValue1.value();
    const int b = intValue2.value();
    // Compares directly instead of testing the sign of a difference, which could overflow for
    // values far apart. 3 and 5 send lessEvent.
    send_event(a == b ? equalEvent : a < b ? lessEvent : greaterEvent);
}

}  // namespace korvex
