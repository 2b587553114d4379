#include "korvex/host/actions/watch_application.h"

#include "korvex/host/input.h"
#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

void WatchApplication::describe(Fields& f) {
    f.add("pauseEvent", pauseEvent, {.help = "sent when the application is paused"});
    f.add("resumeEvent", resumeEvent, {.help = "sent when the application resumes"});
    f.add("focusLostEvent", focusLostEvent, {.help = "sent when the application loses focus"});
    f.add("focusGainedEvent", focusGainedEvent, {.help = "sent when the application gains focus"});
    f.add("storePaused", storePaused, {.help = "bool variable that receives whether the application is paused"});
    f.add("storeFocused", storeFocused, {.help = "bool variable that receives whether the application has focus"});
}

void WatchApplication::store() {
    if (!storePaused.is_none()) storePaused.set(paused_);
    if (!storeFocused.is_none()) storeFocused.set(focused_);
}

void WatchApplication::on_enter() {
    // The state on entry is the baseline: only later changes send events.
    paused_ = world().input().paused();
    focused_ = world().input().focused();
    store();
}

void WatchApplication::on_update() {
    const Input& input = world().input();
    const bool paused = input.paused(), focused = input.focused();
    if (paused == paused_ && focused == focused_) return;
    const bool pause_changed = paused != paused_, focus_changed = focused != focused_;
    // The remembered pair and the output variables are updated before an event goes out, so
    // whatever the event starts reads the new state, and the next update does not report the same
    // change again.
    paused_ = paused;
    focused_ = focused;
    store();
    // Both may change in one frame; the first event sent wins the transition (docs/runtime.md).
    if (pause_changed) send_event(paused ? pauseEvent : resumeEvent);
    // Pause is handled before focus: if both change in one frame, the pause or resume event is
    // sent first.
    if (focus_changed) send_event(focused ? focusGainedEvent : focusLostEvent);
}

}  // namespace korvex
