/*
 * Looks a transform up by its object's name, walking down from a starting transform and stopping
 * at the first match.
 */
#include "korvex/effects/extension_methods.h"

#include <vector>

#include "korvex/host/scene/game_object.h"

namespace korvex {

Transform* ExtensionMethods::FindInChildren(Transform& transform, std::string_view name) {
    return _findInChildren(transform, name);
}

Transform* ExtensionMethods::_findInChildren(Transform& transform, std::string_view name) {
    // For a root with children A and B, where A has a child A1, the stack holds root, then B A,
    // then B A1, then B, which gives the visiting order root, A, A1, B.
    std::vector<Transform*> pending{&transform};
    while (!pending.empty()) {
        Transform* t = pending.back();
        pending.pop_back();
        if (t->game_object().name() == name) return t;
        // Pushed last child first, so that the first child is visited next.
        const auto& children = t->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
    return nullptr;
}

}  // namespace korvex
