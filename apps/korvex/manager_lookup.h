#pragma once
// Finds the settings manager of a scene file twice over: its component in the loaded world and
// the JSON pointer of the same component in the file, so that tools can write fields back.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace korvex {
class PlayerPref_Encryption_Component;
class World;
}  // namespace korvex

namespace korvex::cli {

struct ManagerLocation {
    PlayerPref_Encryption_Component* component = nullptr;
    /// The component's entry in the file, e.g. /objects/0/children/1/components/0.
    nlohmann::json::json_pointer pointer;
};

/// The first object named `object_name` (depth first, in file order) that carries the manager
/// component, or nothing. `document` is the file `world` was loaded from, into an empty world.
std::optional<ManagerLocation> locate_manager(const nlohmann::json& document, World& world, const std::string& object_name);

}  // namespace korvex::cli
