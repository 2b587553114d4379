#include "korvex/effects/magic_wand_fx.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "korvex/effects/fire_bolt_collision.h"
#include "korvex/host/animation/animation_player.h"
#include "korvex/host/input.h"
#include "korvex/host/render/light.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"

namespace korvex {

namespace {
// The wand checks nothing at run time: a reference that is none, or an object without the
// component, fails the hook or routine at that point, as a null reference would.
GameObject& object_of(const ObjectRef& ref, const char* field) {
    GameObject* g = ref.get();
    if (!g) throw std::runtime_error(std::string("MagicWandFX.") + field + " is none");
    return *g;
}

// The lookup is repeated at each call, so nothing found before a wait is relied on after it. C has
// to provide kClassName for the error text.
template <class C>
C& component_of(const ObjectRef& ref, const char* field) {
    GameObject& g = object_of(ref, field);
    C* c = g.get_component<C>();
    if (!c)
        throw std::runtime_error(std::string("MagicWandFX.") + field + ": \"" + object_path(g) + "\" has no " +
                                 std::string(C::kClassName));
    return *c;
}

// Guards the players cached by on_start, which are stored even when the lookup gave null; field
// names the reference the player came from.
AnimationPlayer& need(AnimationPlayer* player, const char* field) {
    if (!player) throw std::runtime_error(std::string("MagicWandFX.") + field + " has no animation player");
    return *player;
}

void set_clip_speed(AnimationPlayer& player, std::string_view clip, float speed) {
    if (!player.set_speed(clip, speed))
        throw std::runtime_error("animation player on \"" + object_path(player.game_object()) + "\" has no clip \"" +
                                 std::string(clip) + "\"");
}
}  // namespace

void MagicWandFX::describe(Fields& fields) {
    fields.add("wand_FX", wand_FX, {.required = true, .help = "root of the shot's visual effect; inactive between shots"});
    fields.add("spiralAnimNode", spiralAnimNode,
               {.required = true, .help = "carries an AnimationPlayer with the clip \"spiral\""});
    fields.add("fireBoltAnimNode", fireBoltAnimNode,
               {.required = true, .help = "carries an AnimationPlayer with the clip \"firebolt\""});
    fields.add("wandParent", wandParent, {.required = true, .help = "the object wand_FX hangs under between shots"});
    fields.add("wand_FX_LocationNode", wand_FX_LocationNode,
               {.required = true, .help = "the position and rotation wand_FX takes when it is put back"});
    fields.add("fireBoltLight", fireBoltLight,
               {.required = true, .help = "carries the Light faded from 4 to 0 at each shot"});
    fields.add("wandFireLight", wandFireLight,
               {.required = true, .help = "carries the Light faded from 5 to 0 at each shot"});
}

void MagicWandFX::describe_state(Fields& fields) {
    fields.add("wandMagicActive", wandMagicActive, {.help = "a shot runs; a fire press is ignored meanwhile"});
    fields.add("wandHit", FireBoltCollision::wandHit, {.help = "the class-wide hit flag of FireBoltCollision"});
}

void MagicWandFX::check_references(std::vector<FieldProblem>& problems) const {
    auto player_with = [&](std::string_view field, const ObjectRef& ref, std::string_view clip) {
        const GameObject* g = ref.get();
        if (!g) return;
        const AnimationPlayer* p = g->get_component<AnimationPlayer>();
        if (!p) problems.push_back({field, "\"" + object_path(*g) + "\" has no AnimationPlayer"});
        else if (!p->find_clip(clip))
            problems.push_back(
                {field, "the AnimationPlayer on \"" + object_path(*g) + "\" has no clip \"" + std::string(clip) + "\""});
    };
    auto light = [&](std::string_view field, const ObjectRef& ref) {
        const GameObject* g = ref.get();
        if (g && !g->get_component<Light>()) problems.push_back({field, "\"" + object_path(*g) + "\" has no Light"});
    };
    player_with("spiralAnimNode", spiralAnimNode, "spiral");
    player_with("fireBoltAnimNode", fireBoltAnimNode, "firebolt");
    light("fireBoltLight", fireBoltLight);
    light("wandFireLight", wandFireLight);
}

void MagicWandFX::on_start() {
    // Hidden before the players are looked up, so the effect is already out of sight if a missing
    // player or clip throws below.
    object_of(wand_FX, "wand_FX").set_active(false);
    animA = object_of(spiralAnimNode, "spiralAnimNode").get_component<AnimationPlayer>();
    animB = object_of(fireBoltAnimNode, "fireBoltAnimNode").get_component<AnimationPlayer>();
    set_clip_speed(need(animA, "spiralAnimNode"), "spiral", kAnimationSpeed);
    set_clip_speed(need(animB, "fireBoltAnimNode"), "firebolt", kAnimationSpeed);
}

void MagicWandFX::on_update() {
    // A press made during a shot is not remembered, so it does not fire once the shot ends.
    if (world().input().button_down(kFireButton) && !wandMagicActive) start_routine(FireWand());
    // Once per frame while the flag is set: one hit starts a routine in each frame until the
    // first of them clears the flag, and each logs its own line.
    if (FireBoltCollision::wandHit) start_routine(WandHitCollision());
}

Routine MagicWandFX::FireWand() {
    // Raised first and lowered by the last statement, so that it covers the whole shot, the
    // putting back included.
    wandMagicActive = true;
    GameObject& fx = object_of(wand_FX, "wand_FX");
    fx.set_active(true);
    // With no parent, the effect is no longer carried along when the wand moves during the shot.
    fx.transform().set_parent(nullptr, true);
    // Set again for each shot, so a clip speed changed since on_start does not carry over.
    set_clip_speed(need(animA, "spiralAnimNode"), "spiral", kAnimationSpeed);
    set_clip_speed(need(animB, "fireBoltAnimNode"), "firebolt", kAnimationSpeed);
    // The players are looked up through the fields here, while the speeds above go to the ones
    // cached by on_start; the two agree as long as the fields still name the same objects.
    component_of<AnimationPlayer>(spiralAnimNode, "spiralAnimNode").play();
    component_of<AnimationPlayer>(fireBoltAnimNode, "fireBoltAnimNode").play();
    // Both fades run beside this routine; nothing here waits for them, and each ends by its own
    // clock.
    start_routine(FireBoltFadeLight());
    start_routine(WandFireFadeLight());

    co_await seconds(kShotSeconds);

    // Resolved again after the wait, because the object behind fx may have been destroyed in the
    // meantime.
    GameObject& back = object_of(wand_FX, "wand_FX");
    // Attached to the parent before being placed, so that the position and rotation are set with
    // the final parent already in place.
    back.transform().set_parent(&object_of(wandParent, "wandParent").transform(), true);
    const Transform& location = object_of(wand_FX_LocationNode, "wand_FX_LocationNode").transform();
    back.transform().set_position(location.position());
    back.transform().set_rotation(Quaternion::euler(location.rotation().euler_angles()));
    back.set_active(false);
    wandMagicActive = false;
}

Routine MagicWandFX::FireBoltFadeLight() { return fade(fireBoltLight, "fireBoltLight", kFireBoltIntensity); }
Routine MagicWandFX::WandFireFadeLight() { return fade(wandFireLight, "wandFireLight", kWandFireIntensity); }

// The light reference is taken by value because the routine outlives the call that starts it, and
// a reference parameter could dangle after the first suspension. For the same reason field must
// point to text that lasts; both callers pass string literals.
Routine MagicWandFX::fade(ObjectRef light, const char* field, float start) {
    // Linear from `start` to 0 over half a second; the fraction 2t is clamped to [0, 1], so the
    // last step sets exactly 0 whatever the frame rate.
    float t = 0.0f;
    while (t < kFadeSeconds) {
        // Time is added before the light is set, so the first step is already dimmer than start.
        // With start = 4 and frames of 0.125 s the intensities are 3, 2, 1 and 0.
        t += world().delta_time();
        const float fraction = 2.0f * t;
        // The fraction is below 0 only if the summed frame times are negative; the light then
        // stays at start instead of growing brighter.
        component_of<Light>(light, field).intensity = fraction < 0.0f ? start : start - start * std::min(1.0f, fraction);
        co_await next_frame();
    }
}

// The flag is cleared after the wait, so further hits in that time find it already set and change
// nothing. Only the animations are stopped here; hiding the effect and ending the shot stay with
// FireWand.
Routine MagicWandFX::WandHitCollision() {
    world().log().info("Collision!");
    co_await seconds(kHitSeconds);
    component_of<AnimationPlayer>(spiralAnimNode, "spiralAnimNode").stop();
    component_of<AnimationPlayer>(fireBoltAnimNode, "fireBoltAnimNode").stop();
    FireBoltCollision::wandHit = false;
}

}  // namespace korvex
