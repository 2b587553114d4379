/*
 * Goes from the component through its object and scene to the host; a host of another type makes
 * the dynamic_cast null and raises the exception.
 */
#include "korvex/host/runtime/runtime_host.h"

#include <stdexcept>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

RuntimeHost& runtime_host(const Component& component) {
    SceneHost& host = component.game_object().scene().host();
    if (auto* runtime = dynamic_cast<RuntimeHost*>(&host)) return *runtime;
    throw std::logic_error("the scene's host does not run state machines");
}

}  // namespace korvex
