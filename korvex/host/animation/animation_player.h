#pragma once
// An animation player: named clips, each with a length in seconds, a playback speed and a wrap
// mode, one of them the default; it plays one clip at a time. The headless host poses nothing: a
// player keeps the clip's time, and its clip events call methods (scene/methods.h) on the
// components of the player's object when the time passes them.
//
//     AnimationPlayer& anim = *object.get_component<AnimationPlayer>();
//     anim.set_speed("spiral", 5.0f);
//     anim.play();                 // the default clip, from its start
//     if (!anim.is_playing()) ...  // a once clip stopped at its end
//
// Time advances in the animation pass of each frame, after the per-frame hooks and the routines and
// before the late hooks, by the frame time step times the clip's speed. In a step from time a to
// time b an event fires when a < its time <= b; the first step after play() also fires events at
// time 0. Events fire in the order the time passes them (those of one time in authored order),
// once per cycle of a loop, once each way of a ping-pong. See docs/animation.md.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/scene/component.h"
#include "korvex/host/values/value.h"

namespace korvex {

class AnimationPlayer final : public Component {
public:
    static constexpr std::string_view kClassName = "AnimationPlayer";

    /// What a clip does at its end.
    enum class WrapMode {
        once,          ///< stops at its end
        loop,          ///< starts again from 0
        pingPong,      ///< runs back to 0, then forward again, and so on
        clampForever,  ///< stays at its end, still playing
    };
    /// "once", "loop", "pingPong", "clampForever".
    static std::string_view to_string(WrapMode mode);
    static std::optional<WrapMode> wrap_mode_named(std::string_view name);

    /// The events of more cycles than this in one step are skipped (a short loop at a long step).
    static constexpr int kMaxEventCyclesPerStep = 100;

    unsigned passes() const override { return kAnimationPass; }
    void describe(Fields& fields) override;
    void describe_state(Fields& fields) override;
    void describe_methods(Methods& methods) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;
    void check_references(std::vector<FieldProblem>& problems) const override;
    bool uses_references() const override { return !event_methods_.empty(); }
    void on_start() override;
    void on_animate() override;

    /// Adds a clip; throws std::invalid_argument for an empty or repeated name, a length not above
    /// 0 or a speed that is negative or not finite.
    void add_clip(std::string_view name, float length, WrapMode wrap = WrapMode::once, float speed = 1.0f);
    /// Adds an event at `time` seconds of `clip` (0 to its length) that calls `method` with
    /// `argument` (none: no argument); throws std::invalid_argument for an unknown clip or a time
    /// outside it.
    void add_event(std::string_view clip, float time, std::string_view method, Text argument = Text::none());

    std::size_t clip_count() const { return clips_.size(); }
    /// The name of clip `index` (below clip_count()).
    std::string clip_name(std::size_t index) const { return clips_.at(index).to_utf8(); }
    /// The index of the clip named `name`, or nothing.
    std::optional<std::size_t> find_clip(std::string_view name) const;
    /// The clip's speed, or nothing for an unknown clip.
    std::optional<float> speed(std::string_view clip) const;
    /// Sets a clip's speed, also while it plays; false for an unknown clip. Throws
    /// std::invalid_argument for a negative or non-finite speed.
    bool set_speed(std::string_view clip, float speed);
    /// The default clip: the one named by `defaultClip`, or the first when that is none or empty.
    std::optional<std::size_t> default_clip() const;
    void set_default_clip(std::string_view clip) { default_clip_ = Text::from_utf8(clip); }

    /// Plays the default clip from its start; false (and nothing changes) when there is none.
    bool play();
    /// Plays the named clip from its start, stopping the one that played; false (and nothing
    /// changes) for an unknown clip.
    bool play(std::string_view clip);
    /// Plays the named clip from its start while the clip that played fades out over `fade`
    /// seconds of frame time: the new clip's weight runs from 0 to 1, the old one's from 1 to 0,
    /// and the old clip holds its time and fires no events. A fade that is not a finite number
    /// above 0 is play(clip). False (and nothing changes) for an unknown clip.
    bool crossfade(std::string_view clip, float fade);
    /// The current clip's weight: 1, or less while a crossfade runs.
    float weight() const { return weight_; }
    /// The clip fading out; empty when no crossfade runs.
    std::string fading_clip() const { return fading_name_.to_utf8(); }
    /// Stops playing (and any crossfade); the clip and its time stay as they were. Events do not fire.
    void stop();
    bool is_playing() const { return playing_; }
    /// The clip played last (playing or not); empty when none was.
    std::string current_clip() const;
    /// The current clip's time in seconds, from 0 to its length (a loop's time within its cycle).
    float time() const { return time_; }
    /// Seconds of clip time since the current clip was played, not wrapped: it passes the clip's
    /// length when the clip first reaches its end, whatever its wrap mode.
    double elapsed() const { return elapsed_; }
    /// The clip's length, or nothing for an unknown clip.
    std::optional<float> length(std::string_view clip) const;
    /// Changes with every play(), crossfade() and stop(), so that a watcher can tell that what
    /// plays is no longer what it started.
    std::uint64_t generation() const { return generation_; }

    /// Moves the clip's time on by `dt` seconds of frame time times its speed, firing the events
    /// passed; the animation pass calls it with the frame's time step.
    void advance(float dt);

private:
    struct Event {
        std::size_t index;  ///< into the event lists
        float time;
        std::string method;
    };
    WrapMode wrap_of(std::size_t clip) const;
    /// Calls the event's method on this object's components; logs what goes wrong.
    void fire(const Event& event);
    /// Fires the current clip's events at the times from `from` to `to` (either way round); `from`
    /// itself is included when `include_from`. False when an event changed what plays.
    bool fire_span(double from, double to, bool include_from);
    void sort_events();

    // Authored: the clips as parallel lists, one entry per clip.
    std::vector<Text> clips_;
    std::vector<float> lengths_;
    /// Empty, or one per clip (1 for each clip when empty).
    std::vector<float> speeds_;
    /// Empty, or one wrap mode name per clip ("once" for each when empty).
    std::vector<Text> wrap_modes_;
    Text default_clip_;
    bool play_on_start_ = false;
    // Authored: clip events as parallel lists, one entry per event.
    std::vector<Text> event_clips_;
    std::vector<float> event_times_;
    std::vector<Text> event_methods_;
    /// Empty, or one per event; none: the method is called without an argument.
    std::vector<Text> event_arguments_;

    // Run state.
    std::optional<std::size_t> current_;
    Text current_name_ = Text::empty_text();
    bool playing_ = false;
    /// The step after play() includes time 0.
    bool fresh_ = false;
    /// The current clip's wrap mode, read from its name by play().
    WrapMode wrap_ = WrapMode::once;
    /// Seconds of clip time since play(), unwrapped.
    double elapsed_ = 0.0;
    float time_ = 0.0f;
    /// Counts play() and stop() calls, so that an event that changes what plays ends the step.
    std::uint64_t generation_ = 0;
    /// A crossfade: the clip fading out (empty: none), its length and how far it has run.
    Text fading_name_ = Text::empty_text();
    float fade_length_ = 0.0f;
    float fade_elapsed_ = 0.0f;
    float weight_ = 1.0f;
    /// The events of the current clip by time, rebuilt by play().
    std::vector<Event> events_;
};

}  // namespace korvex
