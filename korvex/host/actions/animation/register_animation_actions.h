#pragma once
// Registers the animation actions.

namespace korvex {
class Registry;
void register_animation_actions(Registry& registry);
}  // namespace korvex
