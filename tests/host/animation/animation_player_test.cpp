// Animation players: clip time by frame step and speed, the four wrap modes, and exactly when clip
// events fire: on the step that reaches their time (one that jumps over several fires them all, in
// time order), at time 0 on the first step after play, at the end of a once clip before it stops,
// once per loop cycle and once each way of a ping-pong.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "korvex/host/animation/animation_player.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

std::vector<std::string>* g_marks = nullptr;

/// Publishes "Mark" (a text) and "Ping" (no argument), noting each call.
class Marker final : public Component {
public:
    static constexpr std::string_view kClassName = "Marker";
    unsigned passes() const override { return kLatePass; }
    void describe_methods(Methods& methods) override {
        methods.add("Mark", [](const Text& t) { note(t.to_utf8()); });
        methods.add("Ping", [] { note("ping"); });
    }
    void on_late_update() override { note("late"); }
    static void note(const std::string& s) {
        if (g_marks) g_marks->push_back(s);
    }
};

using Wrap = AnimationPlayer::WrapMode;

/// This file's test classes, added to the host's by suite_registry.
void register_marker(Registry& r) { r.add_component<Marker>("Test", "Publishes Mark and Ping."); }

class AnimationPlayerTest : public test::BehaviourWorld {
protected:
    AnimationPlayerTest() : BehaviourWorld(registry()) {
        world_->log().add_sink(log_);
        g_marks = &marks_;
        GameObject& g = world_->scene().create("Rig");
        player_ = &g.add_component<AnimationPlayer>();
        g.add_component<Marker>();
    }
    ~AnimationPlayerTest() override { g_marks = nullptr; }
    static const Registry& registry() { return test::suite_registry<register_marker>(); }
    /// A one-second clip "c" with events marked by their times.
    void clip(Wrap wrap, std::initializer_list<float> event_times) {
        player_->add_clip("c", 1.0f, wrap);
        for (float t : event_times) player_->add_event("c", t, "Mark", Text::from_utf8(label(t)));
    }
    static std::string label(float t) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%g", t);
        return buf;
    }
    /// The marks each step of `dt` gives, one string per step ("0 0.5", "" for none).
    std::vector<std::string> steps(float dt, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            marks_.clear();
            player_->advance(dt);
            std::string s;
            for (const auto& m : marks_) s += (s.empty() ? "" : " ") + m;
            out.push_back(s);
        }
        return out;
    }

    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
    std::vector<std::string> marks_;
    AnimationPlayer* player_ = nullptr;
};

TEST_F(AnimationPlayerTest, EventsFireOnTheStepThatReachesThemAndAtZeroOnTheFirstStep) {
    struct Case {
        const char* name;
        Wrap wrap;
        float dt;
        std::vector<std::string> marks;
        bool playing_after;
        float time_after;
    };
    const Case cases[] = {
        // Steps of 0.3: 0 -> 0.3 -> 0.6 -> 0.9 -> 1 (the end, reached and clamped).
        {"once", Wrap::once, 0.3f, {"0 0.25", "0.5", "", "1", ""}, false, 1.0f},
        // One step over the whole clip fires everything in order, the end included.
        {"once, jumped over", Wrap::once, 5.0f, {"0 0.25 0.5 1", "", "", "", ""}, false, 1.0f},
        {"clamp forever", Wrap::clampForever, 0.3f, {"0 0.25", "0.5", "", "1", ""}, true, 1.0f},
        // The end of a cycle and the start of the next are both passed: "1" then "0".
        {"loop", Wrap::loop, 0.4f, {"0 0.25", "0.5", "1 0", "0.25 0.5", "1 0"}, true, 0.0f},
        // Forward to the turn at 1, back to 0, forward again; each turning point fires once.
        {"ping-pong", Wrap::pingPong, 0.5f, {"0 0.25 0.5", "1", "0.5", "0.25 0", "0.25 0.5"}, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player_->game_object().scene().destroy(player_->game_object());
        world_->scene().flush_destroyed();
        GameObject& g = world_->scene().create("Rig");
        player_ = &g.add_component<AnimationPlayer>();
        g.add_component<Marker>();
        clip(c.wrap, {0.0f, 0.25f, 0.5f, 1.0f});
        ASSERT_TRUE(player_->play());
        EXPECT_EQ(steps(c.dt, 5), c.marks);
        EXPECT_EQ(player_->is_playing(), c.playing_after);
        EXPECT_NEAR(player_->time(), c.time_after, 1e-5);
    }
}

TEST_F(AnimationPlayerTest, SpeedScalesTheStepAndPlayStartsOver) {
    clip(Wrap::once, {0.5f});
    ASSERT_TRUE(player_->set_speed("c", 5.0f));
    EXPECT_EQ(player_->speed("c"), 5.0f);
    EXPECT_FALSE(player_->set_speed("nothing", 5.0f));
    EXPECT_FALSE(player_->speed("nothing"));
    EXPECT_THROW(player_->set_speed("c", -1.0f), std::invalid_argument);
    EXPECT_FALSE(player_->play("nothing"));
    EXPECT_FALSE(player_->is_playing());

    ASSERT_TRUE(player_->play("c"));
    EXPECT_EQ(steps(0.05f, 3), (std::vector<std::string>{"", "0.5", ""}));
    EXPECT_NEAR(player_->time(), 0.75f, 1e-5);
    // Stop keeps the clip and its time; events do not fire while stopped.
    player_->stop();
    EXPECT_EQ(steps(0.1f, 2), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(player_->current_clip(), "c");
    EXPECT_NEAR(player_->time(), 0.75f, 1e-5);
    // Playing again starts from 0, and the event fires again.
    player_->play();
    EXPECT_EQ(steps(0.05f, 2), (std::vector<std::string>{"", "0.5"}));
}

TEST_F(AnimationPlayerTest, AnEventThatStopsThePlayerEndsTheStep) {
    player_->add_clip("c", 1.0f);
    player_->add_event("c", 0.2f, "Ping");
    player_->add_event("c", 0.3f, "Stop");  // the player's own method
    player_->add_event("c", 0.4f, "Ping");
    player_->play();
    EXPECT_EQ(steps(1.0f, 1), (std::vector<std::string>{"ping"}));
    EXPECT_FALSE(player_->is_playing());
}

TEST_F(AnimationPlayerTest, AShortLoopAtALongStepFiresABoundedNumberOfEvents) {
    player_->add_clip("c", 0.001f, Wrap::loop);
    player_->add_event("c", 0.0005f, "Ping");
    player_->play();
    player_->advance(10.0f);  // ten thousand cycles
    EXPECT_EQ(marks_.size(), static_cast<std::size_t>(AnimationPlayer::kMaxEventCyclesPerStep));
    EXPECT_TRUE(player_->is_playing());
}

TEST_F(AnimationPlayerTest, TheAnimationPassRunsAfterRoutinesAndBeforeLateHooks) {
    clip(Wrap::once, {0.0f});
    player_->set_speed("c", 5.0f);
    // Played from a routine in frame 0: the clip advances (and fires its event at 0) in frame 0,
    // before the late hooks.
    player_->start_routine([](AnimationPlayer& p) -> Routine {
        p.play();
        co_return;
    }(*player_));
    world_->step();
    EXPECT_EQ(marks_, (std::vector<std::string>{"0", "late"}));
    EXPECT_NEAR(player_->time(), 5.0f / 60.0f, 1e-5);
    // A method that is missing is an error line naming the player, the clip and the event.
    player_->add_event("c", 0.5f, "Teleport");
    world_->run(10);
    EXPECT_TRUE(log_->contains(LogLevel::Error,
                               "AnimationPlayer on \"Rig\": clip \"c\", event 1 at 0.5 s: no component "
                               "of \"Rig\" has a method \"Teleport\""));
}

TEST_F(AnimationPlayerTest, SceneFilesAreCheckedAgainstTheClipsAndTheObjectsMethods) {
    struct Case {
        const char* fields;
        const char* error;
    };
    const Case cases[] = {
        {R"("clips": ["a", "b"], "lengths": [1])", "/fields/lengths: expected one entry per clip (2), got 1"},
        {R"("clips": ["a"], "lengths": [1], "wrapModes": ["pingpong"])",
         "/fields/wrapModes: unknown wrap mode \"pingpong\"; did you mean \"pingPong\"?"},
        {R"("clips": ["a"], "lengths": [1], "eventClips": ["a"], "eventTimes": [2], "eventMethods": ["Ping"])",
         "/fields/eventTimes: event 0: expected a time from 0 to the length of \"a\" (1 s), got 2"},
        {R"("clips": ["a"], "lengths": [1], "defaultClip": "b")", "/fields/defaultClip: unknown clip \"b\""},
        {R"("clips": ["a"], "lengths": [1], "eventClips": ["a"], "eventTimes": [0], "eventMethods": ["Pong"])",
         "/fields/eventMethods: event 0 calls \"Pong\", which no component of \"Rig\" publishes; did you mean \"Ping\"?"},
        {R"("clips": ["a"], "lengths": [1], "eventClips": ["a"], "eventTimes": [0], "eventMethods": ["Ping"],
            "eventArguments": ["x"])",
         "/fields/eventArguments: event 0 calls \"Ping\", which takes no argument, but the event gives one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        World w(registry());
        const std::string text = std::string(R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Rig",
          "components": [{"class": "AnimationPlayer", "fields": {)") +
                                 c.fields + R"(}}, {"class": "Marker"}]}]})";
        const LoadResult loaded = load_scene_text(text, "anim.json", w);
        ASSERT_FALSE(loaded.ok());
        EXPECT_NE(loaded.errors.front().to_string().find(c.error), std::string::npos) << loaded.errors.front().to_string();
    }
}

}  // namespace
}  // namespace korvex
