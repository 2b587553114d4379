#pragma once

namespace korvex {

class Registry;

/// Registers the particle system component.
void register_particles(Registry& registry);

}  // namespace korvex
