#pragma once
// Makes an Android device vibrate once for a number of milliseconds, or along a timing pattern that
// can repeat, through the vibrator system service reached over the world's Java bridge; cancels the
// vibration on request, on entry or in any later frame, and can keep the screen from sleeping.
//
// Enter hook, in order: (1) a cancel request cancels, sends vibratorCancelled and finishes, and the
// hook goes on; (2) disableSleepTimeout sets the world's sleep time-out to kSleepNever, for good;
// (3) notAndroid = HasVibrator(); (4) on Android: a bound non-zero milliseconds vibrates once, else
// the pattern plays with repeat, and the action stays active; (5) elsewhere: notAndroid is set to
// true, notAndroidEvent is sent and the action finishes. So notAndroid reads true after every entry.
//
// The three Java references (the player class, its currentActivity, the vibrator service) are
// class-wide: made on the first entry of any instance on Android (in Cancel when a cancel comes
// first, else in HasVibrator) and kept for the process. Off Android nothing is set up and Cancel
// and Vibrate do nothing. On Android, a failure of the bridge (no VM, no player class, a Java
// exception) is not caught: the world reports it and the action does not finish; a set-up that
// failed is tried again on the next entry.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "korvex/host/runtime/action.h"

namespace korvex {

class AndroidVibrateAdvance final : public Action {
public:
    static constexpr std::string_view kClassName = "AndroidVibrateAdvance";
    /// The JNI type of the player class's currentActivity field.
    static constexpr std::string_view kActivitySignature = "Landroid/app/Activity;";

    /// Length of a single vibration in milliseconds; 0 or none plays the pattern instead.
    IntParam milliseconds;
    /// Index in the pattern at which playback starts over; -1 plays it once.
    IntParam repeat{-1};
    /// Wait, then on and off times alternating, in milliseconds.
    std::vector<IntParam> setPattern;
    /// True on entry or in any frame while the action runs: cancel the vibration.
    BoolParam cancelVibrator{false};
    /// Set the screen never to sleep.
    BoolParam disableSleepTimeout{true};
    /// Output: true after every entry.
    BoolParam notAndroid{false};
    /// Sent when the world does not run on Android.
    EventParam notAndroidEvent;
    /// Sent after a cancel; the reset hook leaves it as it is.
    EventParam vibratorCancelled;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

    // Class-wide operations; `world` gives the platform and the Java bridge.
    /// Calls "cancel" on the vibrator, setting the references up first; nothing off Android.
    static void Cancel(BehaviourHost& world);
    /// Calls "vibrate" with a duration in milliseconds; nothing off Android.
    static void Vibrate(BehaviourHost& world, std::int64_t milliseconds);
    /// Calls "vibrate" with the pattern and the repeat index, in this order; nothing off Android.
    static void Vibrate(BehaviourHost& world, std::span<const std::int64_t> pattern, std::int32_t repeat);
    /// Sets the references up (on Android), then returns isAndroid. Asks the device nothing.
    static bool HasVibrator(BehaviourHost& world);
    /// Whether the world runs on Android (its platform setting, by default the build's target).
    static bool isAndroid(const BehaviourHost& world);
    /// Whether the class-wide references have been made.
    static bool references_ready();

private:
    /// Makes the class-wide references once, on Android.
    static void set_up(BehaviourHost& world);

    /// The pattern widened to 64 bits, kept between entries.
    std::vector<std::int64_t> pattern_;
};

}  // namespace korvex
