#pragma once
// Holds the mesh that its object's mesh renderer draws. Like a renderer's materials: the authored
// mesh is shared, an asset any number of filters may hold; reading the filter's own mesh
// (`mesh()`) gives this object a copy of its own, made from the shared one on first use, named
// "<name> (Instance)" and added to the scene's assets, so that a change to it shows here only.
//
//     MeshFilter& f = *object.get_component<MeshFilter>();
//     f.set_shared_mesh(make_primitive_mesh("cube"));
//     f.mesh()->vertices[0] = {0, 2, 0};   // the copy "cube (Instance)" changes; the shared cube does not

#include <string_view>

#include "korvex/host/render/mesh.h"
#include "korvex/host/scene/component.h"

namespace korvex {

class MeshFilter : public Component {
public:
    static constexpr std::string_view kClassName = "MeshFilter";
    /// What a mesh's own copy is named: the shared mesh's name followed by this.
    static constexpr std::string_view kInstanceSuffix = " (Instance)";

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;

    /// The mesh as it stands, shared or own, without copying; nullptr when there is none.
    MeshRef shared_mesh() const { return std::dynamic_pointer_cast<Mesh>(mesh_); }
    void set_shared_mesh(MeshRef mesh);
    /// This object's own mesh, copied from the shared one on first use; nullptr when there is none.
    MeshRef mesh();
    /// Holds `mesh` as this object's own (no copy is made of it).
    void set_mesh(MeshRef mesh);
    bool owns_mesh() const { return mesh_ && own_ == mesh_; }

private:
    /// An asset reference, so that scene files name it like any asset; only meshes are stored.
    AssetRef mesh_;
    AssetRef own_;
};

}  // namespace korvex
