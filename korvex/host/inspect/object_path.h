#pragma once
// Object paths for dumps and messages: the names from the root down, joined by '/', as in
// "Root/Arm/Hand". Where siblings (or roots) share a name, the first keeps the plain name and each
// later one gets its index among them: "Root/Kid", "Root/Kid[1]", "Root/Kid[2]".
//
//     ObjectPaths paths(world.scene());
//     for (const GameObject* g : paths.order()) write(paths.path(*g));

#include <string>
#include <unordered_map>
#include <vector>

#include "korvex/host/scene/object_path.h"

namespace korvex {

class GameObject;
class Scene;

/// The paths of every object of a scene, worked out once, in dump order.
class ObjectPaths {
public:
    explicit ObjectPaths(const Scene& scene);

    /// Roots in scene (creation) order, each followed by its descendants depth first in child order.
    const std::vector<const GameObject*>& order() const { return order_; }
    /// The object's path; for an object not in the scene when this was made, worked out anew.
    std::string path(const GameObject& object) const;

private:
    std::vector<const GameObject*> order_;
    std::unordered_map<const GameObject*, std::string> paths_;
};

}  // namespace korvex
