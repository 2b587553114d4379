#pragma once
// Registers the actions on rigid bodies.

namespace korvex {
class Registry;
void register_physics_actions(Registry& registry);
}  // namespace korvex
