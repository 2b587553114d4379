#pragma once
// Registers the convert actions.

namespace korvex {
class Registry;
void register_convert_actions(Registry& registry);
}  // namespace korvex
