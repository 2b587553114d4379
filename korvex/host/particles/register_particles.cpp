#include "korvex/host/particles/register_particles.h"

#include "korvex/host/particles/particle_system.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_particles(Registry& registry) {
    registry.add_component<ParticleSystem>(
        "Particles",
        "Emits particles by rate and bursts and moves them each fixed step; reports particles entering "
        "trigger colliders and hitting solid ones to the components on its object.");
    registry.add_enum(ParticleSystem::collision_response_type());
}

}  // namespace korvex
