// The wand over frames: a shot's timeline (detached where it was fired, animations at speed 5, two
// fades that end at exactly 0, put back at the location node after 2.8 s), presses during a shot,
// the hit flag's reaction (one "Collision!" per frame while it is set, animations stopped 0.2 s
// later while the effect stays), a press and a set flag in one frame, and the load-time checks.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime_support.h"
#include "effects_support.h"
#include "korvex/effects/fire_bolt_collision.h"
#include "korvex/effects/magic_wand_fx.h"
#include "korvex/host/animation/animation_player.h"
#include "korvex/host/render/light.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

/// The wand rig: the effect hangs under the wand, which is turned and raised; the spiral runs 2 s
/// and the bolt 2.4 s at speed 5, both shorter than a shot.
std::string wand_scene(const std::string& input, const std::string& settings = "") {
    return R"({"format": "korvex-scene", "version": 1, "settings": {"buttons": ["Fire1"])" + settings + R"(},
      "objects": [{"name": "Rig", "components": [{"class": "MagicWandFX", "fields": {
          "wand_FX": "Rig/Wand/FX", "spiralAnimNode": "Rig/Wand/FX/Spiral", "fireBoltAnimNode": "Rig/Wand/FX/Bolt",
          "wandParent": "Rig/Wand", "wand_FX_LocationNode": "Rig/Wand/Tip", "fireBoltLight": "Rig/Wand/FX/Bolt",
          "wandFireLight": "Rig/Wand/FX/Flash"}}],
        "children": [{"name": "Wand", "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0]}, "children": [
          {"name": "Tip", "transform": {"position": [0, 0, 0.5]}},
          {"name": "FX", "transform": {"position": [0, 0, 0.25]}, "children": [
            {"name": "Spiral", "components": [{"class": "AnimationPlayer", "fields": {"clips": ["spiral"], "lengths": [10]}}]},
            {"name": "Bolt", "components": [{"class": "AnimationPlayer", "fields": {"clips": ["firebolt"], "lengths": [12]}},
                                             {"class": "Light", "fields": {"intensity": 0}}]},
            {"name": "Flash", "components": [{"class": "Light", "fields": {"intensity": 0}}]}]}]}]}],
      "input": )" +
           input + "}";
}

class MagicWandTest : public test::BehaviourWorld {
protected:
    MagicWandTest() : BehaviourWorld(test::effects_registry()) {
        FireBoltCollision::reset_class_state();
        trace_into(&trace_);
    }
    ~MagicWandTest() override { FireBoltCollision::reset_class_state(); }

    void load(const std::string& input, float dt = 1.0f / 60.0f) {
        make_world(WorldSettings{.delta_time = dt});
        const LoadResult loaded = load_text(wand_scene(input), "wand.json");
        ASSERT_TRUE(loaded.ok()) << first_error(loaded);
        GameObject* rig = world_->scene().find("Rig");
        wand_ = rig->get_component<MagicWandFX>();
        fx_ = wand_->wand_FX.get();
        spiral_ = wand_->spiralAnimNode.get()->get_component<AnimationPlayer>();
        bolt_ = wand_->fireBoltAnimNode.get()->get_component<AnimationPlayer>();
        bolt_light_ = wand_->fireBoltLight.get()->get_component<Light>();
        flash_light_ = wand_->wandFireLight.get()->get_component<Light>();
    }
    /// Runs until the end of frame `frame` (counted from 0).
    void run_to(std::uint64_t frame) { world_->run(frame + 1 - world_->frame()); }
    std::size_t collisions() const {
        std::size_t n = 0;
        for (const auto& l : log_->lines) n += l.text == "Collision!";
        return n;
    }

    test::RecordingTrace trace_;
    MagicWandFX* wand_ = nullptr;
    GameObject* fx_ = nullptr;
    AnimationPlayer* spiral_ = nullptr;
    AnimationPlayer* bolt_ = nullptr;
    Light* bolt_light_ = nullptr;
    Light* flash_light_ = nullptr;
};

void expect_near(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(MagicWandTest, AShotDetachesTheEffectPlaysFadesAndPutsItBackAfterTheShot) {
    // Fire1 through its mouse button at frame 10, again at frame 50 (during the shot) and at 200.
    load(R"([{"frame": 10, "mouse_down": 0}, {"frame": 11, "mouse_up": 0}, {"frame": 50, "key_down": "left ctrl"},
             {"frame": 51, "key_up": "left ctrl"}, {"frame": 200, "mouse_down": 0}])");
    run_to(9);
    EXPECT_FALSE(fx_->active_self());  // hidden before the first frame
    EXPECT_EQ(spiral_->speed("spiral"), 5.0f);
    const Vector3 fired_at = fx_->transform().position();

    run_to(10);
    EXPECT_TRUE(wand_->magic_active());
    EXPECT_TRUE(fx_->active_self());
    EXPECT_EQ(fx_->transform().parent(), nullptr);
    expect_near(fx_->transform().position(), fired_at);
    EXPECT_TRUE(spiral_->is_playing());
    EXPECT_TRUE(bolt_->is_playing());
    // Each fade's first step runs in the frame of the press.
    EXPECT_FLOAT_EQ(bolt_light_->intensity, 4.0f - 4.0f * (2.0f / 60.0f));
    EXPECT_FLOAT_EQ(flash_light_->intensity, 5.0f - 5.0f * (2.0f / 60.0f));

    // The wand moves; the effect stays where it was fired.
    wand_->game_object().transform().set_position({3, 0, 0});
    run_to(60);
    expect_near(fx_->transform().position(), fired_at);
    EXPECT_EQ(bolt_light_->intensity, 0.0f);
    // The press at frame 50 did nothing: the spiral was not restarted. The players, inactive until
    // the press, had their start hook and first step in frame 11: 50 steps at speed 5.
    EXPECT_NEAR(spiral_->time(), 5.0f * 50.0f / 60.0f, 1e-3);

    // Without a hit both animations run to their own end (2 s and 2.4 s from frame 11).
    run_to(155);
    EXPECT_FALSE(spiral_->is_playing());
    EXPECT_FALSE(bolt_->is_playing());
    EXPECT_TRUE(fx_->active_self());

    // 2.8 s after the press (frame 10 + 168): hidden and back at the location node.
    run_to(177);
    EXPECT_TRUE(fx_->active_self());
    run_to(178);
    EXPECT_FALSE(fx_->active_self());
    EXPECT_FALSE(wand_->magic_active());
    const Transform& tip = wand_->wand_FX_LocationNode.get()->transform();
    EXPECT_EQ(fx_->transform().parent(), &wand_->wandParent.get()->transform());
    expect_near(fx_->transform().position(), tip.position());
    expect_near(fx_->transform().rotation().euler_angles(), tip.rotation().euler_angles());

    // The next press after the shot starts a new one.
    run_to(200);
    EXPECT_TRUE(wand_->magic_active());
    EXPECT_TRUE(spiral_->is_playing());
    EXPECT_EQ(collisions(), 0u);
}

TEST_F(MagicWandTest, AHitStopsTheAnimationsAfterAFifthOfASecondAndTheShotGoesOn) {
    load(R"([{"frame": 10, "press": "Fire1"}])");
    run_to(39);
    FireBoltCollision::wandHit = true;  // as a bolt particle entering a trigger in frame 40 would
    run_to(51);
    EXPECT_TRUE(spiral_->is_playing());
    EXPECT_TRUE(FireBoltCollision::wandHit);
    // The first WandHitCollision (frame 40) wakes 0.2 s later, in frame 52.
    run_to(52);
    EXPECT_FALSE(spiral_->is_playing());
    EXPECT_FALSE(bolt_->is_playing());
    EXPECT_FALSE(FireBoltCollision::wandHit);
    // One per frame while the flag was set: frames 40 to 52, each with its own line.
    EXPECT_EQ(collisions(), 13u);
    run_to(100);
    EXPECT_EQ(collisions(), 13u);
    EXPECT_TRUE(fx_->active_self());
    EXPECT_TRUE(wand_->magic_active());
    run_to(178);
    EXPECT_FALSE(fx_->active_self());
}

TEST_F(MagicWandTest, APressAndASetFlagInOneFrameStartTheShotFirst) {
    load(R"([{"frame": 5, "press": "Fire1"}])");
    run_to(4);
    FireBoltCollision::wandHit = true;
    trace_.host_lines.clear();
    run_to(5);
    // FireWand's first step shows the effect before WandHitCollision logs its line.
    std::vector<std::string> order;
    for (const auto& l : trace_.host_lines)
        if (l.rfind("active", 0) == 0 || l == "log info Collision!") order.push_back(l);
    EXPECT_EQ(order, (std::vector<std::string>{"active Rig/Wand/FX on", "log info Collision!"}));
}

TEST_F(MagicWandTest, FadesReachExactlyZeroAndStayThereAtAnyFrameRate) {
    for (const float dt : {1.0f / 144.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.07f, 0.1f, 0.3f, 0.5f, 0.7f, 2.0f}) {
        SCOPED_TRACE(dt);
        FireBoltCollision::reset_class_state();
        load(R"([{"frame": 1, "press": "Fire1"}])", dt);
        run_to(1);
        const float first = std::max(0.0f, 4.0f - 4.0f * std::min(1.0f, 2.0f * dt));
        EXPECT_FLOAT_EQ(bolt_light_->intensity, first);
        // Half a second after the press, and a few frames more.
        const auto frames = static_cast<std::uint64_t>(std::ceil(0.5f / dt)) + 1;
        run_to(1 + frames);
        EXPECT_EQ(bolt_light_->intensity, 0.0f);
        EXPECT_EQ(flash_light_->intensity, 0.0f);
        run_to(4 + frames);
        EXPECT_EQ(bolt_light_->intensity, 0.0f);
        EXPECT_EQ(flash_light_->intensity, 0.0f);
    }
}

TEST_F(MagicWandTest, TheLoaderChecksWhatTheFieldsName) {
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    };
    const Case cases[] = {
        {R"("spiralAnimNode": "Rig/Wand/FX/Spiral")", R"("spiralAnimNode": "Rig/Wand/FX/Flash")",
         "/objects/0/components/0/fields/spiralAnimNode: \"Rig/Wand/FX/Flash\" has no AnimationPlayer"},
        {R"("clips": ["firebolt"])", R"("clips": ["bolt"])",
         "/fields/fireBoltAnimNode: the AnimationPlayer on \"Rig/Wand/FX/Bolt\" has no clip \"firebolt\""},
        {R"("wandFireLight": "Rig/Wand/FX/Flash")", R"("wandFireLight": "Rig/Wand/Tip")",
         "/fields/wandFireLight: \"Rig/Wand/Tip\" has no Light"},
        {R"("wandParent": "Rig/Wand", )", "", "/fields/wandParent: required field \"wandParent\" of MagicWandFX is not set"},
        // The fire button is read by name, so the scene must declare it.
        {R"("buttons": ["Fire1"])", R"("buttons": ["Jump"])",
         "/objects/0/components/0/class: \"MagicWandFX\" reads the button \"Fire1\", which the scene does not declare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::string text = wand_scene("[]");
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        World w(test::effects_registry());
        const LoadResult loaded = load_scene_text(text, "wand.json", w);
        ASSERT_FALSE(loaded.ok());
        EXPECT_NE(loaded.errors.front().to_string().find(c.error), std::string::npos) << loaded.errors.front().to_string();
    }
}

}  // namespace
}  // namespace korvex
