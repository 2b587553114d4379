#pragma once
// Registers the protected-storage classes: the settings manager and the string actions.

namespace korvex {
class Registry;
void register_protected_storage(Registry& registry);
}  // namespace korvex
