#pragma once
// The end-of-run dump: every state machine's active state and variables, every object with its
// flags, placement and components (their declared fields and run state), and the materials, as
// JSON. docs/dump.md describes the shape.

#include <nlohmann/json.hpp>
#include <string>

namespace korvex {

class World;

/// {"frame":N,"time":T,"machines":[...],"objects":[...],"materials":[...]}: machines in scene
/// order, objects by path (roots in scene order, each followed by its descendants in child order).
nlohmann::ordered_json world_json(World& world);
/// world_json as text: two-space indented, arrays of plain values (vectors, colours) on one line,
/// ending in a newline; invalid UTF-8 in texts is replaced.
std::string dump_world(World& world);

}  // namespace korvex
