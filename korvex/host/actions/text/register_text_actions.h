#pragma once
// Registers the text actions.

namespace korvex {
class Registry;
void register_text_actions(Registry& registry);
}  // namespace korvex
