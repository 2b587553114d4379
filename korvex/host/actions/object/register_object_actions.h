#pragma once
// Registers the object actions.

namespace korvex {
class Registry;
void register_object_actions(Registry& registry);
}  // namespace korvex
