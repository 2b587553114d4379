#pragma once

namespace korvex {

class Registry;

/// The colliders and the rigid body.
void register_physics(Registry& registry);

}  // namespace korvex
