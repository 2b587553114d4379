#pragma once
// Registers the math actions, the random ones among them.

namespace korvex {
class Registry;
void register_math_actions(Registry& registry);
}  // namespace korvex
