#include "korvex/host/render/register_render.h"

#include "korvex/host/render/camera.h"
#include "korvex/host/render/renderer.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_render(Registry& registry) {
    registry.add_component<Camera>(
        "Rendering", "A perspective or orthographic camera with a viewport; one marked main serves screen rays.");
    registry.add_component<Renderer>(
        "Rendering", "Draws its object with a list of materials; the first is the main one. Reading its own "
                     "materials gives the object copies of its own, made from the shared ones on first use.");
}

}  // namespace korvex
