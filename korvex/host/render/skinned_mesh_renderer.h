#pragma once
// Draws a mesh deformed by a skeleton: the mesh, the bone list (scene objects whose transforms
// drive the mesh's vertices, in the mesh's bone order) and the root bone. The headless host does
// not deform anything; it keeps the binding so that the dump and the behaviours can read it.
// Bones that are none, or destroyed, stay in the list as none.

#include <string_view>
#include <vector>

#include "korvex/host/render/mesh.h"
#include "korvex/host/render/renderer.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class SkinnedMeshRenderer : public Renderer {
public:
    static constexpr std::string_view kClassName = "SkinnedMeshRenderer";

    void describe(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;

    MeshRef shared_mesh() const { return std::dynamic_pointer_cast<Mesh>(mesh_); }
    void set_shared_mesh(MeshRef mesh) { mesh_ = std::move(mesh); }

    const std::vector<ObjectRef>& bones() const { return bones_; }
    void set_bones(std::vector<ObjectRef> bones) { bones_ = std::move(bones); }
    /// The root bone's object, or nullptr.
    GameObject* root_bone() const { return root_bone_.get(); }
    void set_root_bone(ObjectRef root) { root_bone_ = root; }

private:
    AssetRef mesh_;
    std::vector<ObjectRef> bones_;
    ObjectRef root_bone_;
};

}  // namespace korvex
