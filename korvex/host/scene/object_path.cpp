/*
 * Spells an object's place in the hierarchy as text, climbing from the object to its root and
 * putting each step in front of the path so far. Ordinary callers go through the scene's cache,
 * which does the walk on a miss.
 */
#include "korvex/host/scene/object_path.h"

#include "korvex/host/scene/scene.h"

namespace korvex {

std::string object_path_step(std::string_view name, std::size_t index) {
    std::string s(name);
    if (index) s += "[" + std::to_string(index) + "]";
    return s;
}

std::string object_path(const GameObject& object) { return object.scene().cached_path(object); }

std::string walk_object_path(const GameObject& object) {
    std::string path;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject& g = t->game_object();
        std::size_t index = 0;
        if (const Transform* parent = t->parent()) {
            // Counts only same-named siblings ahead of this one: among Kid, Arm, Kid the last gets
            // index 1.
            for (const Transform* sibling : parent->children()) {
                if (sibling == t) break;
                if (sibling->game_object().name() == g.name()) ++index;
            }
        } else {
            // Roots have no parent's child list, so creation order ranks them.
            for (const GameObject* other : g.scene().objects()) {
                if (other == &g) break;
                if (!other->transform().parent() && other->name() == g.name()) ++index;
            }
        }
        path = path.empty() ? object_path_step(g.name(), index) : object_path_step(g.name(), index) + "/" + path;
    }
    return path;
}

}  // namespace korvex
