#pragma once
// Registers the time and flow actions.

namespace korvex {
class Registry;
void register_flow_actions(Registry& registry);
}  // namespace korvex
