#include "korvex/host/actions/flow/count_frames.h"

#include <limits>

#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

void CountFrames::describe(Fields& f) {
    f.add("storeResult", storeResult, {.required = true, .help = "int variable that receives the frames since the entry"});
    f.add("finishAt", finishAt, {.help = "the count at which to finish; 0: count while the state lasts", .min = 0.0});
    f.add("finishEvent", finishEvent, {.help = "sent when the count reaches finishAt"});
}

void CountFrames::on_enter() {
    entered_ = world().frame();
    count();
}

void CountFrames::count() {
    const std::uint64_t n = world().frame() - entered_;
    // A count past the int range stays at its largest value instead of wrapping.
    const int c = n > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                  : static_cast<int>(n);
    storeResult.set(c);
    if (finishAt.value() > 0 && c >= finishAt.value()) {
        finish();
        send_event(finishEvent);
    }
}

}  // namespace korvex
