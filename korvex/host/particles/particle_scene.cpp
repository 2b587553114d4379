#include "korvex/host/particles/particle_scene.h"

#include <algorithm>

#include "korvex/host/particles/particle_system.h"
#include "korvex/host/scene/scene_host.h"

namespace korvex {

ParticleScene::ParticleScene(FrameHooks& hooks, std::function<PhysicsQueries&()> physics)
    : hooks_(hooks), physics_(std::move(physics)) {
    hooks_.add_fixed_stepper(this);
}

ParticleScene::~ParticleScene() {
    // The world destroys its scene before its services, so the systems are gone already.
    hooks_.remove_fixed_stepper(this);
}

void ParticleScene::join(ParticleSystem& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) systems_.push_back(&system);
}

void ParticleScene::leave(ParticleSystem& system) {
    // While notifying, a handler may disable a system: its slot is cleared and dropped afterwards.
    if (stepping_) std::replace(systems_.begin(), systems_.end(), &system, static_cast<ParticleSystem*>(nullptr));
    else std::erase(systems_, &system);
}

void ParticleScene::fixed_step(float dt) {
    if (systems_.empty()) return;
    struct Stepping {
        ParticleScene& scene;
        explicit Stepping(ParticleScene& s) : scene(s) { scene.stepping_ = true; }
        ~Stepping() {
            scene.stepping_ = false;
            std::erase(scene.systems_, nullptr);
        }
        Stepping(const Stepping&) = delete;
        Stepping& operator=(const Stepping&) = delete;
    } stepping(*this);
    // Systems that join during the notifications (a clone, say) step from the next fixed step.
    const std::size_t count = systems_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (ParticleSystem* s = systems_[i])
            s->host().call_hook(*s, "particle step", [&] { s->simulate(dt, s->needs_physics() ? &physics_() : nullptr); });
    for (std::size_t i = 0; i < count; ++i)
        if (ParticleSystem* s = systems_[i]) s->notify();
}

}  // namespace korvex
