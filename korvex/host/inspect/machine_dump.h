#pragma once
// The end-of-run dump: every state machine's active state and variables, as JSON text.

#include <string>

namespace korvex {

class World;

/// {"frame":N,"time":T,"machines":[{"object":"Player","machine":"Main","state":"Idle",
///   "variables":{"score":3}}]} in scene order; two-space indented, ending in a newline. A machine
/// whose last ray-cast hit is not the zeroed record also has "raycast_hit": {"object", "point",
/// "normal", "distance"}.
std::string dump_machines(World& world);

}  // namespace korvex
