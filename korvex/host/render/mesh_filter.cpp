#include "korvex/host/render/mesh_filter.h"

#include <memory>
#include <string>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene/scene_host.h"
#include "korvex/host/services/memory_budget.h"

namespace korvex {

void MeshFilter::describe(Fields& fields) {
    fields.add("mesh", mesh_,
               {.help = "the mesh by name: one of the file's meshes or a primitive (cube, sphere, plane, quad); the "
                        "dump shows an own copy as \"<name> (Instance)\""});
}

void MeshFilter::check_fields(std::vector<FieldProblem>& problems) const {
    if (mesh_ && !std::dynamic_pointer_cast<Mesh>(mesh_))
        problems.push_back({"mesh", "asset \"" + mesh_->name + "\" is not a mesh"});
}

// Dropping own_ makes the next mesh() call copy the new mesh.
void MeshFilter::set_shared_mesh(MeshRef mesh) {
    mesh_ = std::move(mesh);
    own_.reset();
}

MeshRef MeshFilter::mesh() {
    MeshRef current = shared_mesh();
    if (!current || owns_mesh()) return current;
    host().services().get<MemoryBudget>().require(
        current->vertex_count() * (2 * sizeof(Vector3) + sizeof(Vector2)) + current->index_count() * sizeof(Mesh::Index),
        "a copy of mesh \"" + current->name + "\"");
    auto copy = std::make_shared<Mesh>(*current);
    copy->name = current->name + std::string(kInstanceSuffix);
    // The copy is a scene asset like the shared one, so that the dump shows it.
    game_object().scene().add_asset(copy);
    mesh_ = own_ = copy;
    return copy;
}

void MeshFilter::set_mesh(MeshRef mesh) {
    mesh_ = mesh;
    own_ = std::move(mesh);
}

}  // namespace korvex
