#include "korvex/host/render/register_render.h"

#include "korvex/host/render/camera.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_render(Registry& registry) {
    registry.add_component<Camera>(
        "Rendering", "A perspective or orthographic camera with a viewport; one marked main serves screen rays.");
}

}  // namespace korvex
