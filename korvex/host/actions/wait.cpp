#include "korvex/host/actions/wait.h"

#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

namespace {
// The same rounding allowance as a routine's seconds wait.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

void Wait::describe(Fields& f) {
    f.add("time", time, {.required = true, .help = "seconds of frame time to wait", .min = 0.0});
    f.add("finishEvent", finishEvent, {.help = "sent when the time is up"});
}

void Wait::on_enter() {
    const float t = time.value();
    // The negated test also catches NaN, which would otherwise give a due time that no comparison
    // reaches.
    if (!(t > 0.0f)) {
        done();
        return;
    }
    due_ = world().time() + static_cast<double>(t);
}

void Wait::on_update() {
    if (world().time() + kTimeTolerance >= due_) done();
}

void Wait::done() {
    finish();
    send_event(finishEvent);
}

}  // namespace korvex
