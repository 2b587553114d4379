#pragma once
// Registers the data, file and web actions.

namespace korvex {
class Registry;
void register_data_web(Registry& registry);
}  // namespace korvex
