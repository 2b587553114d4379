#pragma once
// Before its first frame, merges the meshes of the active mesh filters on its object and below it
// into one new mesh on its own mesh filter, in world coordinates, and hides the sources.
//
// 1. Collects the mesh filters of the object and of its active descendants, depth first in child
//    order, the object's own filter first; inactive objects and all below them are left as they are.
// 2. Records each filter's shared mesh with its object's local-to-world matrix, and deactivates the
//    filter's object. A filter without a mesh, or with data that does not hold together (an index
//    past its vertices, say; such a part is reported with an error line), adds nothing to the merge
//    but is deactivated like the others.
// 3. Gives its own filter a new mesh, "<object name> (Combined)", an asset of the scene, with all
//    parts merged into a single sub-mesh (Mesh::combine: vertices and normals through the matrices).
// 4. Activates its own object again.
//
// The merged mesh is drawn through the object's own transform, so the parts show where they were
// only when that transform is the identity. Indices are 32-bit: when the parts hold more than
// Mesh::kMaxVertices vertices together, an error line says so and nothing is changed.
//
// Requires a MeshFilter and a MeshRenderer on its object; adding it adds those that are missing.

#include <array>
#include <span>
#include <cstddef>
#include <string_view>

#include "korvex/host/render/mesh.h"
#include "korvex/host/scene/component.h"

namespace korvex {

class CombineMeshes final : public Component {
public:
    static constexpr std::string_view kClassName = "CombineMeshes";
    static constexpr std::string_view kCombinedSuffix = " (Combined)";

    unsigned passes() const override { return 0; }
    std::span<const std::string_view> required_components() const override { return kRequired; }
    void on_start() override { combine(); }

    /// The merge; `max_vertices` is the most the result may hold.
    void combine(std::size_t max_vertices = Mesh::kMaxVertices);

private:
    static constexpr std::array<std::string_view, 2> kRequired{"MeshFilter", "MeshRenderer"};
};

}  // namespace korvex
