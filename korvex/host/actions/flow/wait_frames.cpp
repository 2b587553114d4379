#include "korvex/host/actions/flow/wait_frames.h"

#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

void WaitFrames::describe(Fields& f) {
    f.add("frames", frames, {.required = true, .help = "frames to wait; 0 finishes at once", .min = 0.0});
    f.add("finishEvent", finishEvent, {.help = "sent when the frames are over"});
}

void WaitFrames::on_enter() {
    const int n = frames.value();
    if (n <= 0) {
        done();
        return;
    }
    due_ = world().frame() + static_cast<std::uint64_t>(n);
}

void WaitFrames::on_update() {
    if (world().frame() >= due_) done();
}

void WaitFrames::done() {
    finish();
    send_event(finishEvent);
}

}  // namespace korvex
