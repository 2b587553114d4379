#include "korvex/host/actions/flow/random_wait.h"

#include <cmath>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/runtime/scene_random.h"

namespace korvex {

namespace {
// The same rounding allowance as the other waits of frame time.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

void RandomWait::describe(Fields& f) {
    f.add("minTime", minTime, {.required = true, .help = "the shortest wait in seconds", .min = 0.0});
    f.add("maxTime", maxTime, {.required = true, .help = "the longest wait in seconds", .min = 0.0});
    f.add("finishEvent", finishEvent, {.help = "sent when the time is up"});
}

void RandomWait::on_enter() {
    // A bound that is not a finite number 0 or more (from a variable) counts as 0.
    auto bound = [](float t) { return std::isfinite(t) && t > 0.0f ? t : 0.0f; };
    drawn_ = world().random().range(bound(minTime.value()), bound(maxTime.value()));
    if (!(drawn_ > 0.0f)) {
        done();
        return;
    }
    due_ = world().time() + static_cast<double>(drawn_);
}

void RandomWait::on_update() {
    if (world().time() + kTimeTolerance >= due_) done();
}

void RandomWait::done() {
    finish();
    send_event(finishEvent);
}

}  // namespace korvex
