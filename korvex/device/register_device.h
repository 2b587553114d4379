#pragma once
// Registers the device and application services: vibration, memory and calendar facts, the
// application event bridge, particle hits, the rolling log and the input filter.

namespace korvex {
class Registry;
void register_device(Registry& registry);
}  // namespace korvex
