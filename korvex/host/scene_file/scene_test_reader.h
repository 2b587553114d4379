#pragma once
// Internal to the scene-file loader: reads and checks a scene's "expect" array and "test" object
// against the objects the loader built from the same file.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "korvex/host/core/diagnostic.h"
#include "korvex/host/scene_file/scene_test.h"

namespace korvex {

class World;

/// Reads doc["expect"] and doc["test"] (either may be missing) into `out`. Objects, machines,
/// variables, states, events, components and fields named by an entry must exist in `world` (the
/// file's objects, built); each problem is one error at the entry's JSON path, with its line in
/// `text`.
void read_scene_test(const nlohmann::json& doc, std::string_view text, const std::string& file, World& world,
                     Diagnostics& errors, SceneTest& out);

/// The object named `name`: "Hand", the first object of that name in scene order; "Player/Hand",
/// a root, then the names of the children below it; "Kid[1]" in a path, the second of the
/// siblings (or roots) named "Kid", as the dump writes paths. Objects marked for destruction are
/// passed over. Nullptr when there is none.
class GameObject* find_scene_object(World& world, std::string_view name);

}  // namespace korvex
