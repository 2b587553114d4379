#include "korvex/device/android_vibrate_advance.h"

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/java_bridge.h"
#include "korvex/host/services/platform.h"
#include "korvex/host/services/world_settings.h"

namespace korvex {

namespace {

/// The class-wide references: made once, then only read; never released (the VM outlives them).
/// The vibrator's three methods are looked up at their first call and kept with it.
struct VibratorReferences {
    JavaRef playerClass;
    JavaRef currentActivity;
    JavaRef vibrator;
    const JavaMethod* cancel = nullptr;
    // The two vibrate overloads share one Java name and differ only in signature, so each needs
    // its own slot.
    const JavaMethod* vibrateFor = nullptr;
    const JavaMethod* vibratePattern = nullptr;
};

// Null until set_up succeeds, and it stays null off Android.
VibratorReferences* references = nullptr;

/// The vibrator's method, looked up on first use.
const JavaMethod& vibrator_method(JavaBridge& java, const JavaMethod*& slot, std::string_view name,
                                  std::string_view signature) {
    // Dereferences references unchecked, so callers run set_up first. The slot keeps the address
    // of the bridge's method object, which therefore has to stay valid as long as the slot is
    // used.
    if (!slot) slot = &java.method(references->vibrator, name, signature);
    return *slot;
}

}  // namespace

void AndroidVibrateAdvance::describe(Fields& f) {
    f.add("milliseconds", milliseconds,
          {.help = "length of a single vibration in milliseconds; 0 or none plays the pattern instead", .group = "Setup"});
    f.add("repeat", repeat, {.help = "index in the pattern at which playback starts over; -1 plays it once"});
    f.add("setPattern", setPattern,
          {.help = "milliseconds: the wait before the vibrator turns on, then on and off times alternating"});
    f.add("cancelVibrator", cancelVibrator,
          {.help = "true on entry or in any frame while the action runs: cancel the vibration", .group = "Option"});
    f.add("disableSleepTimeout", disableSleepTimeout, {.help = "set the screen never to sleep (not restored later)"});
    f.add("notAndroid", notAndroid, {.help = "set to true on every entry, on every platform", .group = "Output"});
    f.add("notAndroidEvent", notAndroidEvent, {.help = "sent when the world does not run on Android"});
    f.add("vibratorCancelled", vibratorCancelled, {.help = "sent after a cancel; not reset"});
}

bool AndroidVibrateAdvance::isAndroid(const BehaviourHost& world) { return world.settings().platform == Platform::Android; }

bool AndroidVibrateAdvance::references_ready() { return references != nullptr; }

void AndroidVibrateAdvance::set_up(BehaviourHost& world) {
    if (references || !isAndroid(world)) return;
    JavaBridge& java = world.services().get<JavaBridge>();
    const std::string& player_name = world.settings().android_player_class;
    // Kept only once all three are there, so that a failed set-up is tried again on the next entry.
    VibratorReferences made;
    made.playerClass = java.find_class(player_name);
    made.currentActivity = java.static_object_field(made.playerClass, "currentActivity", kActivitySignature);
    if (!made.currentActivity) throw JavaError("the current activity (" + player_name + ".currentActivity) is null");
    made.vibrator = java.call_object(made.currentActivity, "getSystemService", Text(u"vibrator"));
    if (!made.vibrator) throw JavaError("the activity has no \"vibrator\" system service (getSystemService gave null)");
    references = new VibratorReferences(std::move(made));
}

void AndroidVibrateAdvance::Cancel(BehaviourHost& world) {
    if (!isAndroid(world)) return;
    set_up(world);
    JavaBridge& java = world.services().get<JavaBridge>();
    java.call_void(references->vibrator, vibrator_method(java, references->cancel, "cancel", "()V"));
}

void AndroidVibrateAdvance::Vibrate(BehaviourHost& world, std::int64_t milliseconds) {
    if (!isAndroid(world)) return;
    set_up(world);
    JavaBridge& java = world.services().get<JavaBridge>();
    java.call_void(references->vibrator, vibrator_method(java, references->vibrateFor, "vibrate", "(J)V"), milliseconds);
}

void AndroidVibrateAdvance::Vibrate(BehaviourHost& world, std::span<const std::int64_t> pattern, std::int32_t repeat) {
    if (!isAndroid(world)) return;
    set_up(world);
    JavaBridge& java = world.services().get<JavaBridge>();
    java.call_void(references->vibrator, vibrator_method(java, references->vibratePattern, "vibrate", "([JI)V"), pattern,
                   repeat);
}

bool AndroidVibrateAdvance::HasVibrator(BehaviourHost& world) {
    set_up(world);
    return isAndroid(world);
}

void AndroidVibrateAdvance::on_enter() {
    BehaviourHost& w = world();
    if (cancelVibrator.value()) {
        Cancel(w);
        send_event(vibratorCancelled);
        finish();
        // Goes on: the same entry still starts the configured vibration.
    }
    if (disableSleepTimeout.value()) w.services().get<SleepTimeout>().set(kSleepNever);
    const bool android = HasVibrator(w);
    notAndroid.set(android);
    if (android) {
        if (!milliseconds.is_none() && milliseconds.value() != 0) {
            Vibrate(w, static_cast<std::int64_t>(milliseconds.value()));
            return;
        }
        pattern_.clear();
        for (const IntParam& p : setPattern) pattern_.push_back(p.value());
        Vibrate(w, pattern_, repeat.value());
        return;
    }
    notAndroid.set(true);
    send_event(notAndroidEvent);
    finish();
}

void AndroidVibrateAdvance::on_update() {
    // Without a cancel this hook never finishes the action, even when a single vibration has long
    // ended.
    if (!cancelVibrator.value()) return;
    Cancel(world());
    send_event(vibratorCancelled);
    finish();
}

}  // namespace korvex
