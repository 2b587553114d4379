#pragma once
// Sits on the fire bolt's particle system and raises the class-wide hit flag when bolt particles
// enter a trigger volume; MagicWandFX reads and clears it.
//
// `ps` names the object whose ParticleSystem is read (a scene file gives the object's name). It is
// set when the scene is authored, or by the method "onEnable" (no argument), which takes the
// particle system of this component's own object; that is no engine hook, so only a call by name
// reaches it (a clip event, CallMethod). The loader checks that an authored `ps` carries a particle
// system; at run time nothing is checked.

#include <vector>

#include "korvex/host/particles/particle_system.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class FireBoltCollision final : public Component {
public:
    static constexpr std::string_view kClassName = "FireBoltCollision";

    /// The hit flag: one value shared by every instance and kept across scenes, on each thread
    /// that runs scenes (for a host with one such thread, the whole process). Set by any
    /// FireBoltCollision, cleared by MagicWandFX.
    inline static thread_local bool wandHit = false;
    /// Clears the flag, for hosts and tests that run several scenes in one process.
    static void reset_class_state() { wandHit = false; }

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    void describe_state(Fields& fields) override;
    void describe_methods(Methods& methods) override;
    void check_references(std::vector<FieldProblem>& problems) const override;
    void on_particle_trigger() override;

    /// Sets `ps` to this object when it carries a particle system, none otherwise.
    void onEnable();

    /// The object whose particle system's trigger-enter particles are read.
    ObjectRef ps;
    /// Receives the particles that entered a trigger; refilled in place by every fetch.
    std::vector<Particle> enter;

private:
    /// How many particles the last fetch gave, for the dump.
    int entered_ = 0;
};

}  // namespace korvex
