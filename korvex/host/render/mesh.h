#pragma once
// A mesh: an asset with vertices, per-vertex normals and texture coordinates, and sub-meshes of
// triangles that index the vertices. Like materials, meshes are assets of the scene; mesh filters
// and skinned mesh renderers hold them by shared reference.
//
//     auto m = std::make_shared<Mesh>("Blade");
//     m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
//     m->submeshes = {{0, 1, 2}};
//     if (auto problem = m->check()) throw std::invalid_argument(*problem);
//
// Indices are 32-bit, so a mesh holds at most kMaxVertices vertices; combining refuses a result
// past that (combine throws std::length_error and leaves the mesh as it was).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "korvex/host/math/bounds.h"
#include "korvex/host/math/matrix4x4.h"
#include "korvex/host/math/vector2.h"
#include "korvex/host/math/vector3.h"
#include "korvex/host/values/asset.h"

namespace korvex {

class Mesh;
using MeshRef = std::shared_ptr<Mesh>;

/// One mesh placed by a matrix, for Mesh::combine. A part without a mesh is skipped.
struct CombinePart {
    MeshRef mesh;
    Matrix4x4 transform;
};

class Mesh : public Asset {
public:
    using Index = std::uint32_t;
    /// Every vertex of a mesh must be reachable by a 32-bit index.
    static constexpr std::size_t kMaxVertices = std::size_t{1} << 32;

    using Asset::Asset;

    std::vector<Vector3> vertices;
    /// One per vertex, or none at all.
    std::vector<Vector3> normals;
    /// Texture coordinates: one per vertex, or none at all.
    std::vector<Vector2> uv;
    /// Each sub-mesh is a list of triangles, three indices each, into `vertices`.
    std::vector<std::vector<Index>> submeshes;

    std::size_t vertex_count() const { return vertices.size(); }
    /// Indices over all sub-meshes.
    std::size_t index_count() const;
    /// The box around the vertices (the zero box for a mesh without any).
    Bounds bounds() const { return Bounds::around(vertices.begin(), vertices.end()); }

    /// What is wrong with the data, or nothing: normals or texture coordinates whose count is
    /// neither 0 nor the vertex count, a sub-mesh whose length is not a multiple of 3, an index
    /// past the last vertex, more than kMaxVertices vertices.
    std::optional<std::string> check() const;

    /// Removes all data (and every sub-mesh).
    void clear();

    /// Replaces this mesh's data with the parts merged into a single sub-mesh: each part's vertices
    /// transformed by its matrix as points, its normals by the matrix's inverse transpose and
    /// normalised, its texture coordinates copied, and its sub-meshes' indices moved past the
    /// vertices before it. When some parts have normals (or texture coordinates) and others have
    /// none, the others get zero ones, so that the arrays stay one per vertex. Parts without a mesh
    /// are skipped; the same mesh may appear in several parts.
    ///
    /// Throws std::length_error when the result would have more than `max_vertices` vertices and
    /// std::invalid_argument for a part whose data fails check(); this mesh is then unchanged.
    void combine(std::span<const CombinePart> parts, std::size_t max_vertices = kMaxVertices);
};

}  // namespace korvex
