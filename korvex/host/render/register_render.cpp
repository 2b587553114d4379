#include "korvex/host/render/register_render.h"

#include "korvex/host/render/camera.h"
#include "korvex/host/render/light.h"
#include "korvex/host/render/line_renderer.h"
#include "korvex/host/render/mesh_filter.h"
#include "korvex/host/render/mesh_renderer.h"
#include "korvex/host/render/renderer.h"
#include "korvex/host/render/skinned_mesh_renderer.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_render(Registry& registry) {
    registry.add_component<Camera>(
        "Rendering", "A perspective or orthographic camera with a viewport; one marked main serves screen rays.");
    registry.add_component<Light>("Rendering",
                                  "A directional, point or spot light with an intensity, a colour and a range.");
    registry.add_component<Renderer>(
        "Rendering",
        "Draws its object with a list of materials; the first is the main one. Reading its own "
        "materials gives the object copies of its own, made from the shared ones on first use.");
    registry.add_component<MeshFilter>(
        "Rendering", "Holds the mesh its object is drawn with: shared, or the object's own copy made on first use.");
    registry.add_component<MeshRenderer>(
        "Rendering", "Draws the mesh of its object's mesh filter with a list of materials, one per sub-mesh.");
    registry.add_component<SkinnedMeshRenderer>(
        "Rendering",
        "Draws a mesh driven by a skeleton: the mesh, its bones (objects, in the mesh's bone order) "
        "and the root bone.");
    registry.add_component<LineRenderer>(
        "Rendering",
        "Draws a line through a list of positions, in world or local space, with colours and widths "
        "running from its start to its end.");
}

}  // namespace korvex
