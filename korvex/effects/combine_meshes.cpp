#include "korvex/effects/combine_meshes.h"

#include <memory>
#include <string>
#include <vector>

#include "korvex/host/render/mesh_filter.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

void CombineMeshes::combine(std::size_t max_vertices) {
    GameObject& self = game_object();
    Log& log = world().log();
    const std::vector<MeshFilter*> filters = self.get_components_in_children<MeshFilter>();

    std::vector<CombinePart> parts;
    parts.reserve(filters.size());
    std::size_t total = 0;
    for (MeshFilter* f : filters) {
        MeshRef mesh = f->shared_mesh();
        if (mesh) {
            if (auto problem = mesh->check()) {
                log.error("CombineMeshes on \"" + object_path(self) + "\": mesh \"" + mesh->name + "\" of \"" +
                          object_path(f->game_object()) + "\" is left out: " + *problem);
                mesh.reset();
            } else {
                total += mesh->vertex_count();
            }
        }
        parts.push_back({std::move(mesh), f->transform().local_to_world()});
    }
    if (total > max_vertices) {
        log.error("CombineMeshes on \"" + object_path(self) + "\": the parts hold " + std::to_string(total) +
                  " vertices, more than the " + std::to_string(max_vertices) +
                  " a mesh can index; nothing is combined");
        return;
    }
    for (MeshFilter* f : filters) f->game_object().set_active(false);

    auto merged = std::make_shared<Mesh>(self.name() + std::string(kCombinedSuffix));
    merged->combine(parts, max_vertices);
    self.scene().add_asset(merged);
    if (auto* own = self.get_component<MeshFilter>()) own->set_mesh(std::move(merged));
    self.set_active(true);
}

}  // namespace korvex
