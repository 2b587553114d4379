#include "korvex/host/animation/animation_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/runtime_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/scene/object_path.h"

namespace korvex {

namespace {
// Clip times are sums of float steps; a time that is reached up to this much rounding counts as
// reached (the same rule as a routine's seconds wait).
constexpr double kTimeTolerance = 1e-6;

// Indexed by the numeric value of WrapMode, so the order here must be that of the enumerators.
constexpr std::string_view kWrapNames[] = {"once", "loop", "pingPong", "clampForever"};

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// NaN fails the comparison and infinity the second test; 0 is valid and holds a clip in place.
bool valid_speed(float s) { return s >= 0.0f && std::isfinite(s); }
}  // namespace

std::string_view AnimationPlayer::to_string(WrapMode mode) { return kWrapNames[static_cast<int>(mode)]; }

std::optional<AnimationPlayer::WrapMode> AnimationPlayer::wrap_mode_named(std::string_view name) {
    // The bound must equal the number of entries in kWrapNames. The match is exact, including
    // case.
    for (int i = 0; i < 4; ++i)
        if (kWrapNames[i] == name) return static_cast<WrapMode>(i);
    return std::nullopt;
}

void AnimationPlayer::describe(Fields& fields) {
    fields.add("clips", clips_, {.help = "the clips' names, distinct and not empty"});
    fields.add("lengths", lengths_, {.help = "each clip's length in seconds, above 0", .min = 0.0});
    fields.add("speeds", speeds_, {.help = "each clip's playback speed, 0 or more; empty: 1 for each", .min = 0.0});
    fields.add("wrapModes", wrap_modes_,
               {.help = "each clip's wrap mode: once, loop, pingPong or clampForever; "
                        "empty: once for each"});
    fields.add("defaultClip", default_clip_, {.help = "the clip that play() plays; none or empty: the first"});
    fields.add("playOnStart", play_on_start_, {.help = "plays the default clip before the first frame"});
    fields.add("eventClips", event_clips_, {.help = "each event's clip"});
    fields.add("eventTimes", event_times_,
               {.help = "each event's time in seconds of its clip, 0 to its length", .min = 0.0});
    fields.add("eventMethods", event_methods_,
               {.help = "each event's method, called on the components of the player's object"});
    fields.add("eventArguments", event_arguments_,
               {.help = "each event's text argument; null: none (the method takes no argument); empty: none for each"});
}

void AnimationPlayer::describe_state(Fields& fields) {
    fields.add("currentClip", current_name_, {.help = "the clip played last; empty when none was"});
    fields.add("time", time_, {.help = "the current clip's time in seconds, within its cycle"});
    fields.add("playing", playing_, {.help = "the current clip is playing"});
    fields.add("weight", weight_, {.help = "the current clip's weight, below 1 while a crossfade runs"});
    fields.add("fadingClip", fading_name_, {.help = "the clip fading out in a crossfade; empty when none"});
}

void AnimationPlayer::describe_methods(Methods& methods) {
    methods.add("Play", [this] { play(); });
    methods.add("PlayClip", [this](const Text& clip) { play(clip.to_utf8()); });
    methods.add("Stop", [this] { stop(); });
}

void AnimationPlayer::check_fields(std::vector<FieldProblem>& problems) const {
    const std::size_t n = clips_.size();
    auto per_clip = [&](std::string_view field, std::size_t size, bool may_be_empty) {
        if (size == n || (may_be_empty && size == 0)) return true;
        problems.push_back({field, "expected one entry per clip (" + std::to_string(n) + ")" +
                                       (may_be_empty ? std::string(" or none") : std::string()) + ", got " +
                                       std::to_string(size)});
        return false;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (clips_[i].empty()) problems.push_back({"clips", "clip " + std::to_string(i) + " has no name"});
        for (std::size_t j = 0; j < i; ++j)
            if (clips_[j] == clips_[i] && !clips_[i].empty())
                problems.push_back({"clips", "clip " + quote_outside(clips_[i].to_utf8()) + " is named twice"});
    }
    const bool lengths_ok = per_clip("lengths", lengths_.size(), false);
    if (lengths_ok)
        for (std::size_t i = 0; i < n; ++i)
            if (!(lengths_[i] > 0.0f) || !std::isfinite(lengths_[i]))
                problems.push_back({"lengths", "clip " + quote_outside(clips_[i].to_utf8()) +
                                                   ": expected a length above 0 seconds, got " + number(lengths_[i])});
    per_clip("speeds", speeds_.size(), true);
    if (per_clip("wrapModes", wrap_modes_.size(), true)) {
        const std::vector<std::string_view> names(std::begin(kWrapNames), std::end(kWrapNames));
        for (const Text& w : wrap_modes_) {
            const std::string name = w.to_utf8();
            if (!wrap_mode_named(name))
                problems.push_back(
                    {"wrapModes", "unknown wrap mode " + quote_outside(name) + did_you_mean_or_list(name, names)});
        }
    }
    std::vector<std::string> names;
    for (const Text& c : clips_) names.push_back(c.to_utf8());
    const std::vector<std::string_view> name_views(names.begin(), names.end());
    if (!default_clip_.empty() && !find_clip(default_clip_.to_utf8()))
        problems.push_back({"defaultClip", "unknown clip " + quote_outside(default_clip_.to_utf8()) +
                                               did_you_mean(default_clip_.to_utf8(), name_views)});

    const std::size_t events = event_clips_.size();
    auto per_event = [&](std::string_view field, std::size_t size, bool may_be_empty) {
        if (size == events || (may_be_empty && size == 0)) return true;
        problems.push_back({field, "expected one entry per event (" + std::to_string(events) + ", as in eventClips)" +
                                       (may_be_empty ? std::string(" or none") : std::string()) + ", got " +
                                       std::to_string(size)});
        return false;
    };
    const bool times_ok = per_event("eventTimes", event_times_.size(), false);
    if (per_event("eventMethods", event_methods_.size(), false))
        for (std::size_t e = 0; e < events; ++e)
            if (event_methods_[e].empty())
                problems.push_back({"eventMethods", "event " + std::to_string(e) + " names no method"});
    per_event("eventArguments", event_arguments_.size(), true);
    for (std::size_t e = 0; e < events; ++e) {
        const std::string clip = event_clips_[e].to_utf8();
        const std::optional<std::size_t> c = find_clip(clip);
        if (!c) {
            problems.push_back({"eventClips", "event " + std::to_string(e) + ": unknown clip " + quote_outside(clip) +
                                                  did_you_mean(clip, name_views)});
            continue;
        }
        if (times_ok && lengths_ok && !(event_times_[e] >= 0.0f && event_times_[e] <= lengths_[*c]))
            problems.push_back({"eventTimes", "event " + std::to_string(e) + ": expected a time from 0 to the length of " +
                                                  quote_outside(clip) + " (" + number(lengths_[*c]) + " s), got " +
                                                  number(event_times_[e])});
    }
}

void AnimationPlayer::check_references(std::vector<FieldProblem>& problems) const {
    // Events call methods of this object's components, which are all attached by now.
    std::vector<Methods> published(game_object().components().size());
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < published.size(); ++i) {
        game_object().components()[i]->describe_methods(published[i]);
        for (const auto& m : published[i].list())
            if (std::find(names.begin(), names.end(), m.name) == names.end()) names.push_back(m.name);
    }
    // Only events that have both a clip and a method entry are looked at, since the two lists may
    // differ in length.
    const std::size_t events = std::min(event_clips_.size(), event_methods_.size());
    for (std::size_t e = 0; e < events; ++e) {
        const std::string method = event_methods_[e].to_utf8();
        if (method.empty()) continue;
        // An argument of none means a call without argument, while an empty text that is not none
        // still counts as one.
        const bool with_text = e < event_arguments_.size() && !event_arguments_[e].is_none();
        bool found = false, fits = false;
        for (const Methods& m : published)
            if (const Methods::Method* found_method = m.find(method)) {
                found = true;
                // Several components may publish the same method name; one whose parameter form
                // matches the event is enough.
                fits = fits || found_method->takes_text() == with_text;
            }
        const std::string where = "event " + std::to_string(e) + " calls " + quote_outside(method);
        if (!found)
            problems.push_back({"eventMethods", where + ", which no component of " +
                                                    quote_outside(object_path(game_object())) + " publishes" +
                                                    did_you_mean(method, names)});
        else if (!fits)
            problems.push_back({with_text ? "eventArguments" : "eventMethods",
                                where + (with_text ? ", which takes no argument, but the event gives one"
                                                   : ", which takes a text argument, but the event gives none")});
    }
}

void AnimationPlayer::on_start() {
    // Lists that a scene file left empty get their defaults, so that the dump shows them.
    speeds_.resize(clips_.size(), 1.0f);
    wrap_modes_.resize(clips_.size(), Text::from_utf8(to_string(WrapMode::once)));
    event_arguments_.resize(event_clips_.size());
    if (play_on_start_) play();
}

void AnimationPlayer::on_animate() { advance(host().delta_time()); }

// All checks come before the first change, so a refused clip leaves the lists as they were.
void AnimationPlayer::add_clip(std::string_view name, float length, WrapMode wrap, float speed) {
    if (name.empty()) throw std::invalid_argument("an animation clip needs a name");
    if (find_clip(name)) throw std::invalid_argument("animation clip \"" + std::string(name) + "\" exists already");
    if (!(length > 0.0f) || !std::isfinite(length))
        throw std::invalid_argument("an animation clip's length must be above 0 seconds, got " + number(length));
    if (!valid_speed(speed))
        throw std::invalid_argument("an animation clip's speed must be 0 or more, got " + number(speed));
    // Optional lists may still be shorter than clips_. Filling them up before the new entry is
    // pushed keeps it at the clip's own index: with 2 clips and no speeds, the list becomes 1, 1,
    // then the new speed.
    speeds_.resize(clips_.size(), 1.0f);
    wrap_modes_.resize(clips_.size(), Text::from_utf8(to_string(WrapMode::once)));
    clips_.push_back(Text::from_utf8(name));
    lengths_.push_back(length);
    speeds_.push_back(speed);
    wrap_modes_.push_back(Text::from_utf8(to_string(wrap)));
}

void AnimationPlayer::add_event(std::string_view clip, float time, std::string_view method, Text argument) {
    const std::optional<std::size_t> c = find_clip(clip);
    if (!c) throw std::invalid_argument("no animation clip \"" + std::string(clip) + "\"");
    if (!(time >= 0.0f && time <= lengths_[*c]))
        throw std::invalid_argument("an event's time must be from 0 to the clip's length, got " + number(time));
    // Pads missing arguments with none first, so that the new argument lands at the new event's
    // index.
    event_arguments_.resize(event_clips_.size());
    event_clips_.push_back(Text::from_utf8(clip));
    event_times_.push_back(time);
    event_methods_.push_back(Text::from_utf8(method));
    event_arguments_.push_back(std::move(argument));
    // events_ is a sorted copy for the current clip only, so an event added to that clip must be
    // brought in here; other clips get theirs in play().
    if (current_ == c) sort_events();
}

std::optional<std::size_t> AnimationPlayer::find_clip(std::string_view name) const {
    for (std::size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].to_utf8() == name) return i;
    return std::nullopt;
}

std::optional<float> AnimationPlayer::speed(std::string_view clip) const {
    const std::optional<std::size_t> c = find_clip(clip);
    if (!c) return std::nullopt;
    // An unknown clip gives no value, whereas a known clip without a speed entry gives the default
    // of 1.
    return *c < speeds_.size() ? speeds_[*c] : 1.0f;
}

bool AnimationPlayer::set_speed(std::string_view clip, float speed) {
    if (!valid_speed(speed))
        throw std::invalid_argument("an animation clip's speed must be 0 or more, got " + number(speed));
    const std::optional<std::size_t> c = find_clip(clip);
    if (!c) return false;
    speeds_.resize(clips_.size(), 1.0f);
    speeds_[*c] = speed;
    return true;
}

std::optional<std::size_t> AnimationPlayer::default_clip() const {
    // A default name that matches no clip gives no result and does not fall back to the first
    // clip, so play() then returns false.
    if (!default_clip_.empty()) return find_clip(default_clip_.to_utf8());
    if (clips_.empty()) return std::nullopt;
    return 0;
}

bool AnimationPlayer::play() {
    const std::optional<std::size_t> c = default_clip();
    return c && play(clips_[*c].to_utf8());
}

bool AnimationPlayer::play(std::string_view clip) {
    const std::optional<std::size_t> c = find_clip(clip);
    if (!c) return false;
    current_ = c;
    current_name_ = clips_[*c];
    wrap_ = wrap_of(*c);
    playing_ = true;
    fresh_ = true;
    elapsed_ = 0.0;
    time_ = 0.0f;
    ++generation_;
    fading_name_ = Text::empty_text();
    weight_ = 1.0f;
    sort_events();
    return true;
}

bool AnimationPlayer::crossfade(std::string_view clip, float fade) {
    const Text previous = current_ && playing_ ? current_name_ : Text::empty_text();
    if (!play(clip)) return false;
    if (!(fade > 0.0f) || !std::isfinite(fade) || previous.empty()) return true;
    fading_name_ = previous;
    fade_length_ = fade;
    fade_elapsed_ = 0.0f;
    weight_ = 0.0f;
    return true;
}

void AnimationPlayer::stop() {
    playing_ = false;
    fresh_ = false;
    ++generation_;
    fading_name_ = Text::empty_text();
    weight_ = 1.0f;
}

std::optional<float> AnimationPlayer::length(std::string_view clip) const {
    const std::optional<std::size_t> c = find_clip(clip);
    if (!c || *c >= lengths_.size()) return std::nullopt;
    return lengths_[*c];
}

std::string AnimationPlayer::current_clip() const { return current_name_.to_utf8(); }

AnimationPlayer::WrapMode AnimationPlayer::wrap_of(std::size_t clip) const {
    // A missing or unknown mode falls back to once. The result is kept in wrap_ at play(), so a
    // list entry changed later takes effect at the next play().
    if (clip >= wrap_modes_.size()) return WrapMode::once;
    return wrap_mode_named(wrap_modes_[clip].to_utf8()).value_or(WrapMode::once);
}

void AnimationPlayer::sort_events() {
    events_.clear();
    if (!current_) return;
    for (std::size_t e = 0; e < event_clips_.size() && e < event_times_.size(); ++e)
        if (event_clips_[e] == clips_[*current_])
            events_.push_back(
                Event{e, event_times_[e], e < event_methods_.size() ? event_methods_[e].to_utf8() : std::string()});
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
}

void AnimationPlayer::fire(const Event& event) {
    // Copied first: the method may change this player's events and lists.
    const std::size_t index = event.index;
    const float time = event.time;
    const std::string method = event.method;
    const bool with_argument = index < event_arguments_.size() && !event_arguments_[index].is_none();
    std::optional<Text> argument;
    if (with_argument) argument = event_arguments_[index];
    const MethodCall call = call_method(game_object(), method, argument ? &*argument : nullptr);
    if (call.ok()) return;
    runtime_host(*this).log().error("AnimationPlayer on " + quote_outside(object_path(game_object())) + ": clip " +
                                    quote_outside(current_name_.to_utf8()) + ", event " + std::to_string(index) + " at " +
                                    number(time) + " s: " + call.problem);
}

// Fires the events after from up to and including to, and also those at from when include_from is
// set. Leaving out the start keeps an event from firing twice: steps 0.5 to 1 and 1 to 1.5 fire an
// event at 1 only in the first. Returns false when an event's method ended this play, and the
// caller must then leave the playback state alone.
bool AnimationPlayer::fire_span(double from, double to, bool include_from) {
    const std::uint64_t generation = generation_;
    // Checking playing_ alone would miss a method that calls play(), since that leaves it true;
    // the generation differs even when the same clip is restarted.
    auto still_playing = [&] { return generation_ == generation && playing_ && is_active_and_enabled(); };
    if (from <= to) {
        for (std::size_t i = 0; i < events_.size(); ++i) {
            const double t = events_[i].time;
            const bool after_from = include_from ? t >= from - kTimeTolerance : t > from + kTimeTolerance;
            if (!after_from) continue;
            // events_ is sorted by time, so nothing after this one can lie within the span.
            if (t > to + kTimeTolerance) break;
            fire(events_[i]);
            if (!still_playing()) return false;
        }
    } else {
        // Backwards (a ping-pong's way back): latest time first, events of one time in authored order.
        std::size_t end = events_.size();
        while (end > 0) {
            // Finds the run of equal times that ends at end. For times 0.5, 1, 1 the first run is
            // indices 1 and 2, fired in that order, and then index 0.
            std::size_t begin = end;
            while (begin > 0 && events_[begin - 1].time == events_[end - 1].time) --begin;
            const double t = events_[end - 1].time;
            const bool before_from = include_from ? t <= from + kTimeTolerance : t < from - kTimeTolerance;
            if (t < to - kTimeTolerance) break;
            if (before_from)
                for (std::size_t i = begin; i < end; ++i) {
                    fire(events_[i]);
                    if (!still_playing()) return false;
                }
            end = begin;
        }
    }
    return true;
}

void AnimationPlayer::advance(float dt) {
    // The weights run on frame time, whatever the clip's speed.
    if (!fading_name_.empty()) {
        fade_elapsed_ += dt;
        weight_ = std::min(fade_elapsed_ / fade_length_, 1.0f);
        if (weight_ >= 1.0f) fading_name_ = Text::empty_text();
    }
    if (!playing_ || !current_) return;
    const std::size_t c = *current_;
    const double length = lengths_[c];
    const double speed = static_cast<double>(c < speeds_.size() ? speeds_[c] : 1.0f);
    const double from = elapsed_;
    const double to = elapsed_ + static_cast<double>(dt) * speed;
    const bool include_zero = fresh_;
    fresh_ = false;
    const WrapMode wrap = wrap_;

    if (wrap == WrapMode::once || wrap == WrapMode::clampForever) {
        const bool at_end = to + kTimeTolerance >= length;
        const double reached = at_end ? length : to;
        if (!fire_span(std::min(from, length), reached, include_zero)) return;
        elapsed_ = reached;
        time_ = static_cast<float>(reached);
        if (at_end && wrap == WrapMode::once) playing_ = false;
        return;
    }

    // Loop and ping-pong: walk the cycles the step crosses. Cycle k covers [k L, (k + 1) L); a time
    // on a boundary (within rounding) belongs to the cycle it starts.
    const bool ping_pong = wrap == WrapMode::pingPong;
    auto cycle_of = [&](double t) { return std::floor((t + kTimeTolerance) / length); };
    // Local time within cycle k, running backwards in a ping-pong's odd cycles.
    auto local = [&](double t, double k) {
        const double within = std::clamp(t - k * length, 0.0, length);
        return ping_pong && std::fmod(k, 2.0) == 1.0 ? length - within : within;
    };
    double a = from;
    bool include = include_zero;
    for (int cycles = 0;; ++cycles) {
        const double k = cycle_of(a);
        const double cycle_end = (k + 1.0) * length;
        if (to + kTimeTolerance < cycle_end) {
            if (!fire_span(local(a, k), local(to, k), include)) return;
            break;
        }
        // Through to the end of this cycle: a loop's next cycle starts with its events at 0; a
        // ping-pong's next one starts at the turning point, whose events have just fired.
        if (!fire_span(local(a, k), ping_pong && std::fmod(k, 2.0) == 1.0 ? 0.0 : length, include)) return;
        include = !ping_pong;
        a = cycle_end;
        if (cycles + 1 >= kMaxEventCyclesPerStep) break;
    }
    elapsed_ = to;
    time_ = static_cast<float>(local(to, cycle_of(to)));
}

}  // namespace korvex
