#include "korvex/hierarchy/deactivate_game_objects_in_array.h"

#include <variant>

#include "korvex/host/scene/game_object.h"

namespace korvex {

void DeactivateGameObjectsInArray::describe(Fields& f) {
    f.add("gameObjects", gameObjects,
          {.required = true, .help = "the objects to deactivate; other elements are skipped", .any_element = true});
}

void DeactivateGameObjectsInArray::DeactivateGameObjects() {
    if (gameObjects.is_none()) return;
    const Array& items = gameObjects.array();
    // By index, re-reading the size: a disabled hook may edit the array while we walk it.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto* ref = std::get_if<ObjectRef>(&items.at(i));
        if (!ref) continue;
        if (GameObject* g = ref->get()) g->set_active(false);
    }
}

void DeactivateGameObjectsInArray::on_enter() {
    DeactivateGameObjects();
    finish();
}

}  // namespace korvex
