#pragma once
// Registers the transform actions.

namespace korvex {
class Registry;
void register_transform_actions(Registry& registry);
}  // namespace korvex
