#pragma once
// Registers the actions on rigid bodies and the physics queries that give arrays of objects.

namespace korvex {
class Registry;
void register_physics_actions(Registry& registry);
}  // namespace korvex
