#pragma once
// The world's particle systems, stepped in each fixed step after the physics step and before the
// fixed-step hooks: every system simulates, in the order they went live (for a loaded scene: file
// order), then each hands its trigger and collision notifications to the components on its object,
// in the same order. Simulating all before notifying anyone means that no notification handler
// moves a collider under a system still to step. One per world, in its service table, made when the
// first system goes live.

#include <functional>
#include <vector>

#include "korvex/host/services/frame_hooks.h"

namespace korvex {

class ParticleSystem;
class PhysicsQueries;

class ParticleScene final : public FixedStepper {
public:
    /// Registers itself as a fixed stepper through `hooks`. `physics` gives the physics queries;
    /// it is called only for systems whose trigger or collision module is on, so that a scene
    /// without them makes no physics world.
    ParticleScene(FrameHooks& hooks, std::function<PhysicsQueries&()> physics);
    ParticleScene(const ParticleScene&) = delete;
    ParticleScene& operator=(const ParticleScene&) = delete;
    ~ParticleScene() override;

    void join(ParticleSystem& system);
    void leave(ParticleSystem& system);
    /// The live systems, in the order they joined.
    const std::vector<ParticleSystem*>& systems() const { return systems_; }

    void fixed_step(float dt) override;

private:
    FrameHooks& hooks_;
    std::function<PhysicsQueries&()> physics_;
    std::vector<ParticleSystem*> systems_;
    bool stepping_ = false;
};

}  // namespace korvex
