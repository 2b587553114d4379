#pragma once
// The settings a world is made with and that a scene file may change: time steps, the screen, the
// render buffers' starting factors and the platform. A plain record, so that the behaviours read
// it through their host (BehaviourHost::settings) without the world.

#include <cstdint>
#include <string>

#include <cstdint>

#include "korvex/host/services/memory_budget.h"
#include "korvex/host/services/platform.h"

namespace korvex {

struct WorldSettings {
    /// Both time steps lie in this range of seconds (0.1 ms to 10 s).
    static constexpr float kMinTimeStep = 1e-4f;
    static constexpr float kMaxTimeStep = 10.0f;
    /// max_fixed_steps_per_frame lies in 1..kMaxFixedStepsPerFrame.
    static constexpr int kMaxFixedStepsPerFrame = 1000;

    /// Frame time step in seconds; fixed so that headless runs are deterministic.
    float delta_time = 1.0f / 60.0f;
    /// Physics and fixed-step hooks run at this step, as often as frame time allows.
    float fixed_delta_time = 0.02f;
    /// At most this many fixed steps per frame (the rest of the time is dropped).
    int max_fixed_steps_per_frame = 8;
    /// The screen in pixels, for cameras' viewports and screen rays (1..kMaxScreenSize each).
    int screen_width = 1920;
    int screen_height = 1080;
    /// The factors the scalable render buffers start at, each in [RenderBuffers::kMinFactor, 1]
    /// (render/render_buffers.h: RenderBuffers::kMinFactor); 1 is full size.
    float render_width_factor = 1.0f;
    float render_height_factor = 1.0f;
    /// What the behaviours run on (services/platform.h): the build's target unless a host, the
    /// runner or a scene selects the other.
    Platform platform = kBuildPlatform;
    /// The screen's sleep time-out the world starts at: seconds (0 or more), kSleepNever (-1) or
    /// kSleepSystemSetting (-2).
    int sleep_timeout = kSleepSystemSetting;
    /// The Java class whose static `currentActivity` field gives the current activity on Android,
    /// in JNI form ("com/korvex/player/KorvexPlayer"); not empty.
    std::string android_player_class = std::string(kDefaultAndroidPlayerClass);
    /// Seeds the scene's random numbers (runtime/scene_random.h), so that runs draw the same ones;
    /// 0 to 2147483647.
    std::uint32_t seed = 1;
    /// The world's memory budget in bytes (services/memory_budget.h), at least
    /// MemoryBudget::kMinLimit. Set by the host (the runner's --max-memory), never by a scene file.
    std::uint64_t max_memory = MemoryBudget::kDefaultLimit;

    /// What is wrong with the first setting outside its range ("delta_time must be ..."), or
    /// empty when every setting is in range.
    std::string problem() const;
};

/// The largest screen width or height the host accepts, in pixels.
inline constexpr int kMaxScreenSize = 16384;

}  // namespace korvex
