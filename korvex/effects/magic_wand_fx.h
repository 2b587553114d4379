#pragma once
// The wand's spell: when the virtual button "Fire1" goes down while no shot runs, one shot plays.
// The effect object is shown and detached from the wand where it was fired, the spiral and fire
// bolt animations play at speed 5, two lights fade out over half a second, and 2.8 seconds after
// the press the effect object is hidden and put back on the wand at its location node. While the
// class-wide hit flag (FireBoltCollision::wandHit) is set, each frame logs "Collision!" and, 0.2
// seconds later, stops both animations and clears the flag; the shot itself goes on.
//
// The object fields name the objects that carry the components the wand uses: an animation player
// with the clip "spiral" (spiralAnimNode) or "firebolt" (fireBoltAnimNode), a light
// (fireBoltLight, wandFireLight). The loader checks them; at run time nothing is checked, and a
// missing one fails the hook or routine that needs it.

#include "korvex/host/scene/component.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class AnimationPlayer;
class Light;

class MagicWandFX final : public Component {
public:
    static constexpr std::string_view kClassName = "MagicWandFX";

    /// The fire button, a virtual button the scene declares.
    static constexpr std::string_view kFireButton = "Fire1";
    static constexpr float kAnimationSpeed = 5.0f;
    static constexpr float kShotSeconds = 2.8f;
    static constexpr float kHitSeconds = 0.2f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kFireBoltIntensity = 4.0f;
    static constexpr float kWandFireIntensity = 5.0f;

    unsigned passes() const override { return kUpdatePass; }
    std::span<const std::string_view> read_buttons() const override { return {&kFireButton, 1}; }
    void describe(Fields& fields) override;
    void describe_state(Fields& fields) override;
    void check_references(std::vector<FieldProblem>& problems) const override;
    void on_start() override;
    void on_update() override;

    bool magic_active() const { return wandMagicActive; }

    /// Root of the shot's visual effect; inactive between shots.
    ObjectRef wand_FX;
    /// Carries an animation player with the clip "spiral".
    ObjectRef spiralAnimNode;
    /// Carries an animation player with the clip "firebolt".
    ObjectRef fireBoltAnimNode;
    /// The object under which wand_FX hangs between shots.
    ObjectRef wandParent;
    /// The position and rotation wand_FX takes when it is put back.
    ObjectRef wand_FX_LocationNode;
    /// Carries the light faded from 4 to 0 at each shot.
    ObjectRef fireBoltLight;
    /// Carries the light faded from 5 to 0 at each shot.
    ObjectRef wandFireLight;

private:
    Routine FireWand();
    Routine FireBoltFadeLight();
    Routine WandFireFadeLight();
    Routine WandHitCollision();
    /// Fades the light on `light` (the object of field `field`) from `start` to exactly 0 over
    /// half a second of frame time.
    Routine fade(ObjectRef light, const char* field, float start);

    AnimationPlayer* animA = nullptr;
    AnimationPlayer* animB = nullptr;
    bool wandMagicActive = false;
};

}  // namespace korvex
