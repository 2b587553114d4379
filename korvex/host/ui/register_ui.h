#pragma once
// Registers the interface components: rectangles, canvas groups, text labels and input fields.

namespace korvex {
class Registry;
void register_ui(Registry& registry);
}  // namespace korvex
