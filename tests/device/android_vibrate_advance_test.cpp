// AndroidVibrateAdvance on a real JVM: the stand-in vibrator of tests/java/ records each call, read
// back through JNI. The Android branch is selected through the world's platform setting.

#include "korvex/device/android_vibrate_advance.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "common/stand_in_java.h"
#include "korvex/device/register_device.h"

namespace korvex {
namespace {

using test::take_vibrator_calls;
using Calls = std::vector<std::string>;

/// The events the machines handle, by name, but for the runtime's own FINISHED.
class EventNames final : public TraceSink {
public:
    void record(const TraceRecord& r) override {
        if (r.type == TraceRecord::Type::Event && r.event != "FINISHED") names.emplace_back(r.event);
    }
    std::vector<std::string> names;
};

/// A world on `platform` with one machine on "Phone": state "Run" holds the action; "AGAIN" leads
/// to "Idle" and "BACK" from there into "Run" again.
class VibrateTest : public test::BehaviourWorld {
protected:
    VibrateTest() : BehaviourWorld(test::suite_registry<register_device>()) { trace_into(&events_); }

    void make(Platform platform, std::string player_class = std::string(kDefaultAndroidPlayerClass)) {
        events_.names.clear();
        make_world(WorldSettings{.platform = platform, .android_player_class = player_class});
        if (platform == Platform::Android) world_->services().set(make_jni_java_bridge(test::stand_in_java()));
        machine_ = &world_->scene().create("Phone").add_component<StateMachine>();
        machine_->set_name("M");
        State& run = machine_->add_state("Run");
        State& idle = machine_->add_state("Idle");
        machine_->add_transition(run, "AGAIN", idle);
        machine_->add_transition(idle, "BACK", run);
        action_ = &machine_->add_action<AndroidVibrateAdvance>(run);
        action_->vibratorCancelled = EventParam("vibratorCancelled");
        action_->notAndroidEvent = EventParam("notAndroid");
        take_calls_if_android();
    }
    Variable& variable(const std::string& name, Scalar value) {
        Variable& v = machine_->add_variable(Variable(name, kind_of(value)));
        v.set_value(std::move(value));
        return v;
    }
    Calls take_calls_if_android() {
        return world_->settings().platform == Platform::Android ? take_vibrator_calls() : Calls{};
    }
    void reenter() {
        machine_->send_event("AGAIN");
        machine_->send_event("BACK");
    }

    EventNames events_;
    StateMachine* machine_ = nullptr;
    AndroidVibrateAdvance* action_ = nullptr;
};

struct EntryCase {
    const char* name;
    std::optional<int> milliseconds;  // nothing: unbound
    std::vector<int> pattern;
    int repeat;
    bool cancel;
    Calls calls;
    bool finished;
};

TEST_F(VibrateTest, AnEntryCancelsFirstThenVibratesOnceOrPlaysThePattern) {
    const std::vector<EntryCase> cases = {
        {"500 ms once, the pattern ignored", 500, {1, 2, 3}, -1, false, {"vibrate(500)"}, false},
        {"0 ms plays the pattern once", 0, {0, 100, 50}, -1, false, {"vibrate([0, 100, 50], -1)"}, false},
        {"unbound plays the pattern, repeating, unchecked",
         std::nullopt,
         {200, -300},
         5,
         false,
         {"vibrate([200, -300], 5)"},
         false},
        {"a cancel first, then the vibration", 300, {}, -1, true, {"cancel", "vibrate(300)"}, true},
        {"a cancel first, then an empty pattern", std::nullopt, {}, -1, true, {"cancel", "vibrate([], -1)"}, true},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        make(Platform::Android);
        if (c.milliseconds) action_->milliseconds.bind(&variable("ms", *c.milliseconds));
        // The pattern's elements are int variables, as authored.
        for (std::size_t i = 0; i < c.pattern.size(); ++i) {
            action_->setPattern.emplace_back();
            action_->setPattern.back().bind(&variable("p" + std::to_string(i), c.pattern[i]));
        }
        action_->repeat = IntParam(c.repeat);
        action_->cancelVibrator = BoolParam(c.cancel);
        world_->step();
        EXPECT_EQ(take_vibrator_calls(), c.calls);
        EXPECT_EQ(events_.names, c.cancel ? Calls{"vibratorCancelled"} : Calls{});
        EXPECT_EQ(action_->finished(), c.finished);
        EXPECT_TRUE(action_->notAndroid.value());
        EXPECT_EQ(log_->lines.size(), 0u);
    }
}

TEST_F(VibrateTest, ACancelWhileRunningCancelsInTheNextFrameOnce) {
    make(Platform::Android);
    action_->milliseconds = IntParam(500);
    Variable& cancel = variable("cancel", false);
    action_->cancelVibrator.bind(&cancel);
    world_->run(3);
    EXPECT_EQ(take_vibrator_calls(), Calls{"vibrate(500)"});
    EXPECT_FALSE(action_->finished());

    cancel.set_value(true);
    world_->run(3);
    EXPECT_EQ(take_vibrator_calls(), Calls{"cancel"});
    EXPECT_EQ(events_.names, Calls{"vibratorCancelled"});
    EXPECT_TRUE(action_->finished());
}

TEST_F(VibrateTest, TheScreenStopsSleepingFromTheFirstEntryOnEveryPlatform) {
    for (const Platform platform : {Platform::Android, Platform::Desktop})
        for (const bool disable : {true, false}) {
            SCOPED_TRACE(std::string(platform_name(platform)) + (disable ? ", disabled" : ", kept"));
            make(platform);
            action_->milliseconds = IntParam(20);
            if (!disable) action_->disableSleepTimeout = BoolParam(false);
            EXPECT_EQ(world_->sleep_timeout(), kSleepSystemSetting);
            world_->step();
            EXPECT_EQ(world_->sleep_timeout(), disable ? kSleepNever : kSleepSystemSetting);
            take_calls_if_android();
        }
}

TEST_F(VibrateTest, NotAndroidReadsTrueAfterEveryEntry) {
    for (const Platform platform : {Platform::Android, Platform::Desktop}) {
        SCOPED_TRACE(platform_name(platform));
        make(platform);
        Variable& out = variable("notAndroid", false);
        action_->notAndroid.bind(&out);
        action_->milliseconds = IntParam(40);
        for (int entry = 0; entry < 3; ++entry) {
            out.set_value(false);
            if (entry == 0) world_->step();
            else reenter();
            EXPECT_TRUE(out.get<bool>()) << "entry " << entry;
        }
        EXPECT_EQ(take_calls_if_android(), platform == Platform::Android ? Calls(3, "vibrate(40)") : Calls{});
    }
}

TEST_F(VibrateTest, OffAndroidTheEventIsSentTheActionFinishesAndNoJavaIsReached) {
    make(Platform::Desktop);
    action_->milliseconds = IntParam(500);
    action_->cancelVibrator = BoolParam(true);
    world_->step();
    // The cancel is reported although there is no vibrator to reach; then the not-Android branch.
    EXPECT_EQ(events_.names, (Calls{"vibratorCancelled", "notAndroid"}));
    EXPECT_TRUE(action_->finished());
    EXPECT_TRUE(action_->notAndroid.value());
    EXPECT_FALSE(AndroidVibrateAdvance::isAndroid(*world_));
    EXPECT_EQ(world_->services().find<JavaBridge>(), nullptr);
    EXPECT_EQ(log_->lines.size(), 0u);
}

TEST_F(VibrateTest, ABridgeFailureIsReportedByTheWorldAndTheSetUpIsTriedAgain) {
    if (AndroidVibrateAdvance::references_ready()) GTEST_SKIP() << "the class-wide references are made already";
    make(Platform::Android, "com/korvex/standin/NoPlayer");
    action_->milliseconds = IntParam(500);
    Variable& out = variable("notAndroid", false);
    action_->notAndroid.bind(&out);
    world_->step();
    EXPECT_TRUE(log_->contains(LogLevel::Exception,
                               "unhandled exception in enter hook of [Phone.M] state \"Run\", action 0 "
                               "AndroidVibrateAdvance: Java class com/korvex/standin/NoPlayer not found "
                               "(java.lang.NoClassDefFoundError: com/korvex/standin/NoPlayer)"));
    EXPECT_FALSE(action_->finished());
    EXPECT_FALSE(out.get<bool>());
    EXPECT_TRUE(events_.names.empty());
    EXPECT_FALSE(AndroidVibrateAdvance::references_ready());

    WorldSettings fixed = world_->settings();
    fixed.android_player_class = std::string(kDefaultAndroidPlayerClass);
    world_->set_settings(fixed);
    reenter();
    EXPECT_TRUE(AndroidVibrateAdvance::references_ready());
    EXPECT_EQ(take_vibrator_calls(), Calls{"vibrate(500)"});
}

}  // namespace
}  // namespace korvex
