#pragma once
// Registers the scene-hierarchy and material actions.

namespace korvex {
class Registry;
void register_hierarchy(Registry& registry);
}  // namespace korvex
