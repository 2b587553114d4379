#pragma once
// What the world runs on: Android or a desktop, and the values of the screen's sleep time-out. The
// platform is a world setting (WorldSettings::platform) whose default is the build's target, so that
// a test, the runner (--platform) or a scene's settings can select the Android branch of a
// behaviour on a desktop build.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvex {

enum class Platform { Desktop, Android };

/// The platform this build targets: Android when compiled for it, else Desktop.
inline constexpr Platform kBuildPlatform =
#if defined(__ANDROID__)
    Platform::Android;
#else
    Platform::Desktop;
#endif

/// The screen's sleep time-out: seconds of inactivity before the screen sleeps, or one of these.
inline constexpr int kSleepNever = -1;
/// The device's own setting decides; what the screen starts at.
inline constexpr int kSleepSystemSetting = -2;

/// The screen's sleep time-out now, a service of the world's table: starts at the world settings'
/// value, and a new value there sets it again.
class SleepTimeout {
public:
    explicit SleepTimeout(int seconds = kSleepSystemSetting) { set(seconds); }
    /// Seconds, kSleepNever or kSleepSystemSetting.
    int get() const { return seconds_; }
    /// Throws std::invalid_argument below kSleepSystemSetting.
    void set(int seconds) {
        if (seconds < kSleepSystemSetting)
            throw std::invalid_argument("a sleep time-out is seconds, -1 or -2, got " + std::to_string(seconds));
        seconds_ = seconds;
    }

private:
    int seconds_ = kSleepSystemSetting;
};

/// The Java class (in JNI form, slashes between packages) whose static field `currentActivity`
/// holds the application's current activity on Android; a world setting.
inline constexpr std::string_view kDefaultAndroidPlayerClass = "com/korvex/player/KorvexPlayer";

/// "android" or "desktop", as scene files and the runner spell it.
constexpr std::string_view platform_name(Platform p) { return p == Platform::Android ? "android" : "desktop"; }
constexpr std::optional<Platform> parse_platform(std::string_view name) {
    if (name == "android") return Platform::Android;
    if (name == "desktop") return Platform::Desktop;
    return std::nullopt;
}

}  // namespace korvex
