// CanvasGroupFadeInOut at several frame rates: the fade-in from the enabling frame, the hold, the
// fade-out with its shrink, the object switched off at the end; zero durations; a second enabling;
// a run cut short by deactivation; and a missing group.

#include <gtest/gtest.h>

#include <vector>

#include "effects_support.h"
#include "korvex/effects/canvas_group_fade_in_out.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/ui/canvas_group.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

struct Panel {
    GameObject* object;
    CanvasGroup* group;
    CanvasGroupFadeInOut* fade;
};

/// An inactive panel with its group and fade; activating it starts the fade.
Panel make_panel(World& world, float fade_in = 1.0f, float wait = 5.0f, float fade_out = 1.0f) {
    GameObject& g = world.scene().create("Panel");
    g.set_active(false);
    Panel p{&g, &g.add_component<CanvasGroup>(), &g.add_component<CanvasGroupFadeInOut>()};
    p.fade->canvasGroup = &g;
    p.fade->fadeInDuration = fade_in;
    p.fade->waitTime = wait;
    p.fade->fadeOutDuration = fade_out;
    return p;
}

struct Sample {
    double time;
    float alpha;
    float scale_x;
};

/// Steps until the panel is off (or `limit` frames), sampling after each frame.
std::vector<Sample> run_until_off(World& world, const Panel& p, int limit = 100000) {
    std::vector<Sample> samples;
    for (int i = 0; i < limit && p.object->active_self(); ++i) {
        world.step();
        samples.push_back({world.time(), p.group->alpha(), p.object->transform().local_scale().x});
    }
    return samples;
}

class FadeAtFrameRate : public testing::TestWithParam<float> {};

TEST_P(FadeAtFrameRate, FadesInHoldsFadesOutShrinkingAndSwitchesItselfOff) {
    const float dt = GetParam();
    World world(effects_registry(), WorldSettings{.delta_time = dt});
    const Panel p = make_panel(world);
    p.group->set_alpha(0.7f);
    p.object->set_active(true);
    EXPECT_EQ(p.group->alpha(), 0.0f);  // the enabling frame shows alpha 0

    const std::vector<Sample> samples = run_until_off(world, p);
    ASSERT_FALSE(p.object->active_self());
    // 1 s in, 5 s held, 1 s out; each phase ends in the first frame at or past its length.
    const double end = world.time() - dt;  // the time of the frame that switched it off
    EXPECT_GE(end, 7.0 - 1e-4);
    EXPECT_LE(end, 7.0 + 3.0 * dt + 1e-4);
    float last_alpha = 0.0f, last_scale = 1.0f;
    bool faded_in = false;
    for (const Sample& s : samples) {
        if (!faded_in) {
            EXPECT_GE(s.alpha, last_alpha);
            faded_in = s.alpha == 1.0f;
            if (!faded_in) {
                EXPECT_LE(s.time, 1.0 + dt + 1e-4);
            }
        } else {
            EXPECT_LE(s.alpha, last_alpha);
            EXPECT_LE(s.scale_x, last_scale);
        }
        if (s.alpha == 1.0f) {
            EXPECT_EQ(s.scale_x, 1.0f);  // no shrinking before the fade-out
        }
        last_alpha = s.alpha;
        last_scale = s.scale_x;
    }
    EXPECT_TRUE(faded_in);
    EXPECT_EQ(p.group->alpha(), 0.0f);
    EXPECT_EQ(p.object->transform().local_scale(), Vector3(0.1f, 0.1f, 1.0f));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, FadeAtFrameRate, testing::Values(1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.3f));

TEST(CanvasGroupFadeInOutTest, ZeroDurationsJumpToFullAlphaAndToTheEnd) {
    World world(effects_registry());
    const Panel p = make_panel(world, 0.0f, 0.5f, -1.0f);
    p.object->set_active(true);
    EXPECT_EQ(p.group->alpha(), 1.0f);  // in the enabling frame
    const std::vector<Sample> samples = run_until_off(world, p);
    ASSERT_FALSE(p.object->active_self());
    // Full alpha until the hold ends; then alpha 0 and the target scale in that same frame.
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) EXPECT_EQ(samples[i].alpha, 1.0f);
    EXPECT_EQ(samples.back().alpha, 0.0f);
    EXPECT_EQ(p.object->transform().local_scale(), Vector3(0.1f, 0.1f, 1.0f));
    EXPECT_NEAR(world.time() - world.delta_time(), 0.5, 0.02);
}

TEST(CanvasGroupFadeInOutTest, ASecondEnablingStartsOverAtTheScaleTheFirstLeft) {
    World world(effects_registry());
    const Panel p = make_panel(world, 0.25f, 0.25f, 0.25f);
    p.object->set_active(true);
    run_until_off(world, p);
    ASSERT_FALSE(p.object->active_self());
    p.object->set_active(true);
    EXPECT_EQ(p.group->alpha(), 0.0f);
    const std::vector<Sample> samples = run_until_off(world, p);
    ASSERT_FALSE(p.object->active_self());
    EXPECT_GT(samples.size(), 30u);
    for (const Sample& s : samples) EXPECT_EQ(s.scale_x, 0.1f);
    EXPECT_EQ(p.group->alpha(), 0.0f);
}

TEST(CanvasGroupFadeInOutTest, DeactivationEndsTheRunAndTheNextEnablingStartsFromTheFadeIn) {
    World world(effects_registry());
    const Panel p = make_panel(world, 0.25f, 5.0f, 0.25f);
    p.object->set_active(true);
    for (int i = 0; i < 60; ++i) world.step();  // holding at full alpha
    ASSERT_EQ(p.group->alpha(), 1.0f);
    p.object->set_active(false);
    for (int i = 0; i < 600; ++i) world.step();  // well past the hold: nothing resumes
    EXPECT_EQ(p.group->alpha(), 1.0f);
    EXPECT_EQ(p.object->transform().local_scale().x, 1.0f);
    EXPECT_EQ(world.routines().size(), 0u);
    p.object->set_active(true);
    EXPECT_EQ(p.group->alpha(), 0.0f);
    EXPECT_EQ(world.routines().size(), 1u);
}

TEST(CanvasGroupFadeInOutTest, AMissingGroupIsReportedAndNothingElseHappens) {
    World world(effects_registry());
    const Panel p = make_panel(world);
    p.fade->canvasGroup = ObjectRef();
    p.object->set_active(true);
    world.step();
    EXPECT_EQ(world.log().count(LogLevel::Exception), 1u);
    EXPECT_EQ(world.routines().size(), 0u);
    EXPECT_TRUE(p.object->active_self());
}

}  // namespace
}  // namespace korvex::test
