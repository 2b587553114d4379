#pragma once
// Computes where to aim a projectile fired from an origin object so that it meets a moving target:
// the target's position pushed forward along its rigid body's velocity (times `magicNumber`) by the
// projectile's flight time, found by three refinement steps. On entry, then every
// `repeatInterval`-th frame; 0 computes once and finishes.
//
// An absent target is skipped silently. An origin that resolves to no object is skipped too, and a
// target without a RigidBody is led as a target at rest; each of these two gives one warning line
// per entry of the state (docs/spatial.md).

#include <string>

#include "korvex/host/runtime/action.h"

namespace korvex {

class LeadTarget final : public Action {
public:
    static constexpr std::string_view kClassName = "LeadTarget";
    /// The reset value of `magicNumber`: the float nearest to 1.15.
    static constexpr float kDefaultMagicNumber = 1.15f;

    /// The object firing the projectile; its world position is the firing point O.
    OwnerParam theOrigin = OwnerParam::specified();
    /// The target; its world position is T, its RigidBody's velocity V.
    GameObjectParam theTarget;
    /// Receives T + t2 * (m * V).
    VectorParam interceptPosition;
    /// Projectile speed s in world units per second; 0 gives non-finite components.
    FloatParam weaponSpeed{500.0f};
    /// Multiplier m applied to the target's velocity.
    FloatParam magicNumber{kDefaultMagicNumber};
    /// 0: once; N >= 1: on entry and every N-th frame after it; negative: on entry only.
    IntParam repeatInterval{1};

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

    /// One computation: resets the frame counter, then writes the intercept point unless the
    /// target or the origin is absent.
    void DoLeadTarget();

    /// T + t2 * W with W = m * V and t(k+1) = |(T + tk * W) - O| / s, t0 = |T - O| / s, in single
    /// precision with each length taken as sqrt((x² + y²) + z²).
    static Vector3 intercept(Vector3 origin, Vector3 target, Vector3 velocity, float speed, float multiplier);

private:
    /// One warning line per entry of the state, again only when the message changes.
    void warn_once(std::string text);

    /// Frames left until the next computation; set to `repeatInterval` by each computation.
    int repeat = 0;
    std::string warned_;
};

}  // namespace korvex
