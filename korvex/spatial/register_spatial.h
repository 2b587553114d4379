#pragma once
// Registers the vector and spatial-query actions.

namespace korvex {
class Registry;
void register_spatial(Registry& registry);
}  // namespace korvex
