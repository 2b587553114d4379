#pragma once
// Registers the visual effect components and the curve action.

namespace korvex {
class Registry;
void register_effects(Registry& registry);
}  // namespace korvex
