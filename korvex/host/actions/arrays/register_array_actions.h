#pragma once
// Registers the array actions.

namespace korvex {
class Registry;
void register_array_actions(Registry& registry);
}  // namespace korvex
