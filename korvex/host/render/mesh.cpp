/*
 * Validates mesh data and merges several placed meshes into one. combine() works in two passes:
 * the first runs check() on each part and adds up sizes, the second appends the transformed data
 * to local arrays. The second pass relies on what check() established, namely that normals and
 * texture coordinates are absent or one per vertex and that indices stay within their part.
 */
#include "korvex/host/render/mesh.h"

#include <stdexcept>
#include <utility>

namespace korvex {

std::size_t Mesh::index_count() const {
    std::size_t n = 0;
    for (const auto& s : submeshes) n += s.size();
    return n;
}

// Stops at the first problem found. An empty sub-mesh passes, but in a mesh without vertices even
// index 0 is refused.
std::optional<std::string> Mesh::check() const {
    const std::size_t n = vertices.size();
    if (n > kMaxVertices)
        return std::to_string(n) + " vertices is more than a mesh can index (" + std::to_string(kMaxVertices) + ")";
    if (!normals.empty() && normals.size() != n)
        return std::to_string(normals.size()) + " normals for " + std::to_string(n) + " vertices";
    if (!uv.empty() && uv.size() != n)
        return std::to_string(uv.size()) + " texture coordinates for " + std::to_string(n) + " vertices";
    for (std::size_t s = 0; s < submeshes.size(); ++s) {
        const auto& tris = submeshes[s];
        if (tris.size() % 3 != 0)
            return "sub-mesh " + std::to_string(s) + " has " + std::to_string(tris.size()) +
                   " indices, which is not a whole number of triangles";
        for (std::size_t i = 0; i < tris.size(); ++i)
            if (tris[i] >= n)
                return "index " + std::to_string(i) + " of sub-mesh " + std::to_string(s) + " is " +
                       std::to_string(tris[i]) + ", past the last of " + std::to_string(n) + " vertices";
    }
    return std::nullopt;
}

void Mesh::clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    submeshes.clear();
}

void Mesh::combine(std::span<const CombinePart> parts, std::size_t max_vertices) {
    std::size_t total = 0, indices = 0;
    bool any_normals = false, any_uv = false;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const Mesh* m = parts[p].mesh.get();
        if (!m) continue;
        // Checked before anything is counted or copied; the message gives the part's place in the
        // list, skipped parts included.
        if (auto problem = m->check())
            throw std::invalid_argument("part " + std::to_string(p) + " (mesh \"" + m->name + "\"): " + *problem);
        total += m->vertices.size();
        indices += m->index_count();
        any_normals |= !m->normals.empty();
        any_uv |= !m->uv.empty();
    }
    if (total > max_vertices)
        throw std::length_error("the combined mesh would have " + std::to_string(total) + " vertices; at most " +
                                std::to_string(max_vertices) + " can be indexed");

    // Built aside and swapped in, so that a failure above leaves this mesh as it was (and a part
    // may be this mesh itself).
    std::vector<Vector3> out_vertices, out_normals;
    std::vector<Vector2> out_uv;
    std::vector<Index> out_indices;
    out_vertices.reserve(total);
    if (any_normals) out_normals.reserve(total);
    if (any_uv) out_uv.reserve(total);
    out_indices.reserve(indices);

    for (const CombinePart& part : parts) {
        const Mesh* m = part.mesh.get();
        if (!m) continue;
        const Matrix4x4& to_world = part.transform;
        // Taken before this part's vertices are appended, so it equals the number of vertices
        // already merged. After a part with 4 vertices, index 2 of the next part becomes 6.
        const auto base = static_cast<Index>(out_vertices.size());
        for (const Vector3& v : m->vertices) out_vertices.push_back(to_world.multiply_point3x4(v));
        if (any_normals) {
            if (m->normals.empty()) {
                // Zero padding keeps the later parts' normals lined up with their vertices.
                out_normals.resize(out_normals.size() + m->vertices.size());
            } else {
                // Multiplying by the plain matrix would tilt normals under uneven scale. With x
                // scaled by 2, normal (1, 1, 0) becomes (0.5, 1, 0) before normalising, still
                // perpendicular to the edge (1, -1, 0), which is now (2, -1, 0).
                const Matrix4x4 normal_matrix = to_world.inverse().transpose();
                for (const Vector3& n : m->normals) out_normals.push_back(normal_matrix.multiply_vector(n).normalized());
            }
        }
        if (any_uv) {
            if (m->uv.empty()) out_uv.resize(out_uv.size() + m->vertices.size());
            else out_uv.insert(out_uv.end(), m->uv.begin(), m->uv.end());
        }
        for (const auto& tris : m->submeshes)
            for (const Index i : tris) out_indices.push_back(base + i);
    }

    vertices = std::move(out_vertices);
    normals = std::move(out_normals);
    uv = std::move(out_uv);
    // One sub-mesh remains in the end, an empty one when no part had a mesh.
    submeshes.clear();
    submeshes.push_back(std::move(out_indices));
}

}  // namespace korvex
