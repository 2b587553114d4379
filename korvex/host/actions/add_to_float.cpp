#include "korvex/host/actions/add_to_float.h"

#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

void AddToFloat::describe(Fields& f) {
    f.add("floatVariable", floatVariable, {.required = true, .help = "float variable to add to"});
    f.add("amount", amount, {.required = true, .help = "amount to add, or per second with perSecond"});
    f.add("everyFrame", everyFrame, {.help = "add again every frame"});
    f.add("perSecond", perSecond, {.help = "multiply the amount by the frame time step (seconds)"});
}

void AddToFloat::on_enter() {
    add();
    if (!everyFrame) finish();
}

void AddToFloat::add() {
    // The time step is read on each call: amount 3 with a step of 0.02 s adds 0.06.
    const float step = perSecond ? amount.value() * world().delta_time() : amount.value();
    floatVariable.set(floatVariable.value() + step);
}

}  // namespace korvex
