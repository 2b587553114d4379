#include "korvex/host/render/primitive_mesh.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace korvex {

namespace {

constexpr std::array<std::string_view, 4> kNames{"cube", "plane", "quad", "sphere"};

/// Adds a quad of four corners (counter-clockwise seen from the side `normal` points to) as two
/// triangles with texture coordinates 0..1.
void add_quad(Mesh& m, std::array<Vector3, 4> corners, Vector3 normal) {
    const auto base = static_cast<Mesh::Index>(m.vertices.size());
    static constexpr std::array<Vector2, 4> kUv{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    for (std::size_t i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uv.push_back(kUv[i]);
    }
    auto& tris = m.submeshes.front();
    for (Mesh::Index i : {0u, 1u, 2u, 0u, 2u, 3u}) tris.push_back(base + i);
}

void build_cube(Mesh& m) {
    // Each face: its normal n and two axes u, v with u x v = n.
    struct Face {
        Vector3 n, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        const Vector3 c = f.n * 0.5f, u = f.u * 0.5f, v = f.v * 0.5f;
        add_quad(m, {c - u - v, c + u - v, c + u + v, c - u + v}, f.n);
    }
}

void build_plane(Mesh& m) {
    constexpr int kCells = 10;
    constexpr float kSize = 10.0f;
    for (int row = 0; row <= kCells; ++row) {
        for (int col = 0; col <= kCells; ++col) {
            const float s = static_cast<float>(col) / kCells, t = static_cast<float>(row) / kCells;
            m.vertices.push_back({(s - 0.5f) * kSize, 0.0f, (t - 0.5f) * kSize});
            m.normals.push_back(Vector3::up());
            m.uv.push_back({s, t});
        }
    }
    auto& tris = m.submeshes.front();
    for (int row = 0; row < kCells; ++row) {
        for (int col = 0; col < kCells; ++col) {
            const auto a = static_cast<Mesh::Index>(row * (kCells + 1) + col);
            const auto b = a + 1, c = a + kCells + 1, d = c + 1;
            // (c - a) x (b - a) is +y for a step in z then in x.
            for (Mesh::Index i : {a, c, b, b, c, d}) tris.push_back(i);
        }
    }
}

void build_quad(Mesh& m) {
    add_quad(m, {Vector3(0.5f, -0.5f, 0), Vector3(-0.5f, -0.5f, 0), Vector3(-0.5f, 0.5f, 0), Vector3(0.5f, 0.5f, 0)},
             {0, 0, -1});
}

void build_sphere(Mesh& m) {
    constexpr int kSegments = 24, kRings = 16;
    // Angles in double, so that the poles and the seam come out the same on every platform's libm
    // as often as can be.
    for (int r = 0; r <= kRings; ++r) {
        const double theta = std::numbers::pi * r / kRings;
        for (int s = 0; s <= kSegments; ++s) {
            const double phi = 2.0 * std::numbers::pi * s / kSegments;
            const Vector3 n(static_cast<float>(std::sin(theta) * std::cos(phi)), static_cast<float>(std::cos(theta)),
                            static_cast<float>(std::sin(theta) * std::sin(phi)));
            m.vertices.push_back(n * 0.5f);
            m.normals.push_back(n);
            m.uv.push_back({static_cast<float>(s) / kSegments, 1.0f - static_cast<float>(r) / kRings});
        }
    }
    auto& tris = m.submeshes.front();
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            const auto a = static_cast<Mesh::Index>(r * (kSegments + 1) + s);
            const auto b = a + 1, c = a + kSegments + 1, d = c + 1;
            // The rings at the poles shrink to a point: one triangle per segment there.
            if (r != 0)
                for (Mesh::Index i : {a, b, c}) tris.push_back(i);
            if (r != kRings - 1)
                for (Mesh::Index i : {b, d, c}) tris.push_back(i);
        }
    }
}

}  // namespace

std::span<const std::string_view> primitive_mesh_names() { return kNames; }

MeshRef make_primitive_mesh(std::string_view name) {
    void (*build)(Mesh&) = nullptr;
    if (name == "cube") build = build_cube;
    else if (name == "plane") build = build_plane;
    else if (name == "quad") build = build_quad;
    else if (name == "sphere") build = build_sphere;
    if (!build) return nullptr;
    auto m = std::make_shared<Mesh>(std::string(name));
    m->submeshes.emplace_back();
    build(*m);
    return m;
}

}  // namespace korvex
