#include "korvex/effects/combine_meshes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvex/host/render/mesh_filter.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/services/memory_budget.h"

namespace korvex {

void CombineMeshes::combine(std::size_t max_vertices) {
    GameObject& self = game_object();
    Log& log = world().log();
    const std::vector<MeshFilter*> filters = self.get_components_in_children<MeshFilter>();

    std::vector<CombinePart> parts;
    parts.reserve(filters.size());
    std::size_t total = 0, indices = 0;
    for (MeshFilter* f : filters) {
        MeshRef mesh = f->shared_mesh();
        if (mesh) {
            if (auto problem = mesh->check()) {
                log.error("CombineMeshes on \"" + object_path(self) + "\": mesh \"" + mesh->name + "\" of \"" +
                          object_path(f->game_object()) + "\" is left out: " + *problem);
                mesh.reset();
            } else {
                total += mesh->vertex_count();
                indices += mesh->index_count();
            }
        }
        parts.push_back({std::move(mesh), f->transform().local_to_world()});
    }
    if (total > max_vertices) {
        log.error("CombineMeshes on \"" + object_path(self) + "\": the parts hold " + std::to_string(total) +
                  " vertices, more than the " + std::to_string(max_vertices) + " a mesh can index; nothing is combined");
        return;
    }
    // The merged mesh is asked of the world's memory budget before it is built.
    try {
        world().services().get<MemoryBudget>().require(
            static_cast<std::uint64_t>(total) * (2 * sizeof(Vector3) + sizeof(Vector2)) +
                static_cast<std::uint64_t>(indices) * sizeof(Mesh::Index),
            "CombineMeshes of " + std::to_string(total) + " vertices");
    } catch (const MemoryBudgetError& e) {
        log.error("CombineMeshes on \"" + object_path(self) + "\": " + e.what() + "; nothing is combined");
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
