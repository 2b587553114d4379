/*
 * Adds a mesh, its bones and a root bone to the fields of the base renderer, and reports a mesh
 * field that holds something else.
 */
#include "korvex/host/render/skinned_mesh_renderer.h"

#include <string>

namespace korvex {

void SkinnedMeshRenderer::describe(Fields& fields) {
    Renderer::describe(fields);
    fields.add("sharedMesh", mesh_, {.help = "the skinned mesh by name: one of the file's meshes or a primitive"});
    fields.add("bones", bones_, {.help = "the objects that drive the mesh, in the mesh's bone order; null for none"});
    fields.add("rootBone", root_bone_, {.help = "the root of the skeleton"});
}

void SkinnedMeshRenderer::check_fields(std::vector<FieldProblem>& problems) const {
    // The field is a plain AssetRef, so it can hold another kind of asset, for which shared_mesh()
    // returns nullptr; an empty field is not reported.
    if (mesh_ && !std::dynamic_pointer_cast<Mesh>(mesh_))
        problems.push_back({"sharedMesh", "asset \"" + mesh_->name + "\" is not a mesh"});
}

}  // namespace korvex
