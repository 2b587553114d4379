#include "korvex/effects/fire_bolt_collision.h"

#include <stdexcept>
#include <string>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/scene/object_path.h"

namespace korvex {

void FireBoltCollision::describe(Fields& fields) {
    fields.add("ps", ps, {.help = "the object whose ParticleSystem is read; none until set here or by onEnable"});
}

void FireBoltCollision::describe_state(Fields& fields) {
    fields.add("entered", entered_, {.help = "particles the last trigger notification gave"});
    fields.add("wandHit", wandHit, {.help = "the class-wide hit flag, shared by every instance"});
}

void FireBoltCollision::describe_methods(Methods& methods) {
    methods.add("onEnable", [this] { onEnable(); });
}

void FireBoltCollision::check_references(std::vector<FieldProblem>& problems) const {
    // A none reference is not reported, as onEnable can still fill it in later.
    if (const GameObject* g = ps.get(); g && !g->get_component<ParticleSystem>())
        problems.push_back({"ps", "\"" + object_path(*g) + "\" has no ParticleSystem"});
}

void FireBoltCollision::onEnable() {
    // Keeps a reference to the object, not to the component, so on_particle_trigger looks the
    // ParticleSystem up again each time. An authored reference is overwritten, even with none.
    ps = game_object().get_component<ParticleSystem>() ? game_object().ref() : ObjectRef();
}

void FireBoltCollision::on_particle_trigger() {
    // Nothing is checked: an unset or stale `ps` fails the hook, as a null reference would.
    GameObject* g = ps.get();
    ParticleSystem* system = g ? g->get_component<ParticleSystem>() : nullptr;
    if (!system) throw std::runtime_error("FireBoltCollision.ps has no particle system");
    const int n = system->get_trigger_particles(ParticleTriggerEventType::Enter, enter);
    entered_ = n;
    // Same effect for one particle as for many; with n = 0 the loop does not run and a hit raised
    // earlier stays raised.
    for (int i = 0; i < n; ++i) wandHit = true;
}

}  // namespace korvex
