#pragma once
// Registers the host's general actions and components.

namespace korvex {
class Registry;
void register_host(Registry& registry);
}  // namespace korvex
