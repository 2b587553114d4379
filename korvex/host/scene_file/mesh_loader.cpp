// Meshes authored in the file with their data, and the asset names that fields give: the file's
// materials and meshes, and the primitive meshes, made the first time the file names one.

#include "korvex/host/scene_file/load_context.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/render/primitive_mesh.h"

namespace korvex::scene_file {

namespace {

// Builds meshes from the vertex, normal, texture coordinate and index arrays of the file, and
// finds materials and meshes by name for the fields that give them. load_mesh turns away a name
// that is already taken, then fills a new mesh and stores it in meshes_ even if parts of it were
// wrong. Elements that cannot be read become placeholders, so that the rest keep their positions
// and are still checked. find_asset draws on the same meshes_ list and adds primitives to it as
// they are first asked for.
bool is_primitive(std::string_view name) {
    const auto names = primitive_mesh_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Only exactly 1 takes the singular: 1 gives "1 vertex", 0 gives "0 vertices".
std::string count_of(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

MeshRef LoadContext::find_mesh(std::string_view name) const {
    for (const auto& m : meshes_)
        if (m->name == name) return m;
    return nullptr;
}

// Materials are tried first, then the meshes held so far, then the primitives. Null means that
// none of them has the name.
AssetRef LoadContext::find_asset(std::string_view name) {
    if (MaterialRef m = find_material(name)) return m;
    if (MeshRef m = find_mesh(name)) return m;
    if (MeshRef m = make_primitive_mesh(name)) {
        // Kept, so that a later request finds this mesh in meshes_ instead of making another.
        meshes_.push_back(m);
        return m;
    }
    return nullptr;
}

std::vector<std::string_view> LoadContext::asset_names() const {
    std::vector<std::string_view> names = material_names();
    for (const auto& m : meshes_) names.push_back(m->name);
    // A primitive that was already made is in meshes_ too, so it is looked for first and not
    // listed twice.
    for (std::string_view p : primitive_mesh_names())
        if (std::find(names.begin(), names.end(), p) == names.end()) names.push_back(p);
    return names;
}

// Gives one vector per array element, with a default Vector3 standing in for a bad one, so the
// caller can compare counts and match by index. Anything but an array gives an empty result and
// one error.
std::vector<Vector3> LoadContext::read_vectors(const json& v, const JsonPath& path, std::string_view what) {
    std::vector<Vector3> out;
    if (!v.is_array()) {
        error(path, "expected the " + std::string(what) + " as an array of [x, y, z], got " + got(v));
        return out;
    }
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto x = read_vector(v[i], index_path(path, i));
        out.push_back(x ? *x : Vector3());
    }
    return out;
}

void LoadContext::read_indices(const json& v, const JsonPath& path, std::size_t vertex_count,
                               std::vector<Mesh::Index>& out) {
    if (!v.is_array()) {
        error(path, "expected the triangles as an array of vertex indices, three per triangle, got " + got(v));
        return;
    }
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const json& x = v[i];
        const JsonPath ip = index_path(path, i);
        const bool integer = x.is_number_integer();
        const bool negative = integer && !x.is_number_unsigned() && x.get<std::int64_t>() < 0;
        if (!integer || negative) {
            error(ip, "expected a vertex index (an int 0 or more), got " + (negative ? x.dump() : got(x)));
            out.push_back(0);
            continue;
        }
        const std::uint64_t index =
            x.is_number_unsigned() ? x.get<std::uint64_t>() : static_cast<std::uint64_t>(x.get<std::int64_t>());
        if (index >= vertex_count) {
            error(ip, "vertex index " + std::to_string(index) + " is out of range: the mesh has " +
                          count_of(vertex_count, "vertex", "vertices") +
                          (vertex_count ? " (0.." + std::to_string(vertex_count - 1) + ")" : std::string()));
            out.push_back(0);
            continue;
        }
        out.push_back(static_cast<Mesh::Index>(index));
    }
    if (v.size() % 3 != 0)
        error(path, count_of(v.size(), "index is", "indices are") +
                        " not a whole number of triangles: give three vertex indices per triangle");
}

void LoadContext::load_mesh(const json& v, const JsonPath& path) {
    if (!expect_object(v, path, "a mesh")) return;
    check_keys(v, path, {"name", "vertices", "normals", "uv", "triangles", "submeshes"}, "a mesh");
    auto name = required_name(v, path, "name", "a mesh name");
    if (!name) return;
    const JsonPath name_path = key_path(path, "name");
    if (is_primitive(*name)) {
        error(name_path, "mesh name " + quote_outside(*name) + " is a built-in primitive; give the mesh another name");
        return;
    }
    if (find_mesh(*name)) {
        error(name_path, "mesh " + quote_outside(*name) + " is defined twice");
        return;
    }
    if (find_material(*name)) {
        error(name_path, "mesh name " + quote_outside(*name) + " is already a material's; asset names are unique");
        return;
    }
    auto m = std::make_shared<Mesh>(*name);
    if (const json* x = member(v, "vertices")) m->vertices = read_vectors(*x, key_path(path, "vertices"), "vertices");
    const std::size_t n = m->vertices.size();
    if (const json* x = member(v, "normals")) {
        const JsonPath np = key_path(path, "normals");
        m->normals = read_vectors(*x, np, "normals");
        if (x->is_array() && m->normals.size() != n)
            error(np,
                  "expected one normal per vertex (" + std::to_string(n) + "), got " + std::to_string(m->normals.size()));
    }
    if (const json* x = member(v, "uv")) {
        const JsonPath up = key_path(path, "uv");
        if (!x->is_array()) {
            error(up, "expected the texture coordinates as an array of [u, v], got " + got(*x));
        } else {
            m->uv.reserve(x->size());
            for (std::size_t i = 0; i < x->size(); ++i) {
                const json& e = (*x)[i];
                const JsonPath ep = index_path(up, i);
                if (!e.is_array() || e.size() != 2) {
                    error(ep, "expected texture coordinates [u, v], got " + got(e));
                    m->uv.emplace_back();
                    continue;
                }
                auto s = read_float(e[0], index_path(ep, 0));
                auto t = read_float(e[1], index_path(ep, 1));
                m->uv.emplace_back(s ? *s : 0.0f, t ? *t : 0.0f);
            }
            if (m->uv.size() != n)
                error(up, "expected one pair of texture coordinates per vertex (" + std::to_string(n) + "), got " +
                              std::to_string(m->uv.size()));
        }
    }
    const json* triangles = member(v, "triangles");
    const json* submeshes = member(v, "submeshes");
    if (triangles && submeshes) {
        error(path, "a mesh gives either \"triangles\" (one sub-mesh) or \"submeshes\", not both");
    } else if (triangles) {
        m->submeshes.emplace_back();
        read_indices(*triangles, key_path(path, "triangles"), n, m->submeshes.back());
    } else if (submeshes) {
        const JsonPath sp = key_path(path, "submeshes");
        if (!submeshes->is_array()) {
            error(sp, "expected the sub-meshes as an array of triangle lists, got " + got(*submeshes));
        } else {
            m->submeshes.resize(submeshes->size());
            for (std::size_t i = 0; i < submeshes->size(); ++i)
                read_indices((*submeshes)[i], index_path(sp, i), n, m->submeshes[i]);
        }
    }
    meshes_.push_back(std::move(m));
}

}  // namespace korvex::scene_file
