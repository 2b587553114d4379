// Meshes: what check() refuses, the primitives' data, and combining parts through their matrices
// into one sub-mesh, with the size limit and the mesh left as it was when combining fails.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "korvex/host/render/mesh.h"
#include "korvex/host/render/primitive_mesh.h"

#include "../expect_near.h"

namespace korvex {
namespace {

using test::expect_near;

// Builds a fresh, valid one-triangle mesh on each call, so a test can spoil or change its copy
// without touching another's. The corners run so that the cross product of the edges points along
// +z, the same way as the normals.
MeshRef triangle(const char* name = "Tri") {
    auto m = std::make_shared<Mesh>(name);
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m->uv = {{0, 0}, {1, 0}, {0, 1}};
    m->submeshes = {{0, 1, 2}};
    return m;
}

TEST(MeshCheck, RefusesDataThatDoesNotHoldTogether) {
    struct Case {
        const char* name;
        void (*spoil)(Mesh&);
        const char* problem;  ///< nullptr: none
    };
    const Case cases[] = {
        {"whole", [](Mesh&) {}, nullptr},
        {"no normals or uv", [](Mesh& m) { m.normals.clear(), m.uv.clear(); }, nullptr},
        {"short normals", [](Mesh& m) { m.normals.pop_back(); }, "2 normals for 3 vertices"},
        {"long uv", [](Mesh& m) { m.uv.push_back({}); }, "4 texture coordinates for 3 vertices"},
        {"a stray index", [](Mesh& m) { m.submeshes[0].push_back(0); },
         "sub-mesh 0 has 4 indices, which is not a whole number of triangles"},
        {"index past the end",
         [](Mesh& m) {
             m.submeshes.push_back({0, 1, 3});
         },
         "index 2 of sub-mesh 1 is 3, past the last of 3 vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRef m = triangle();
        c.spoil(*m);
        const auto problem = m->check();
        if (c.problem) EXPECT_EQ(problem.value_or("(none)"), c.problem);
        else EXPECT_FALSE(problem) << *problem;
    }
}

TEST(PrimitiveMesh, EachIsWholeWithUnitNormalsAndTrianglesFacingThem) {
    struct Case {
        const char* name;
        std::size_t vertices, indices;
        Bounds bounds;
    };
    // The cube needs 24 vertices rather than 8 because each of its 6 faces has 4 corners with
    // their own normal; 6 faces of 2 triangles give 36 indices.
    const Case cases[] = {
        {"cube", 24, 36, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {"sphere", 425, 2160, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {"plane", 121, 600, {{-5, 0, -5}, {5, 0, 5}}},
        {"quad", 4, 6, {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRef m = make_primitive_mesh(c.name);
        // Stops here on an unknown name, since everything below dereferences the mesh.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->name, c.name);
        EXPECT_FALSE(m->check());
        EXPECT_EQ(m->vertex_count(), c.vertices);
        EXPECT_EQ(m->index_count(), c.indices);
        ASSERT_EQ(m->submeshes.size(), 1u);
        expect_near(m->bounds().min, c.bounds.min, 1e-6f);
        expect_near(m->bounds().max, c.bounds.max, 1e-6f);
        for (const Vector3& n : m->normals) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);
        const auto& t = m->submeshes[0];
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const Vector3 a = m->vertices[t[i]], b = m->vertices[t[i + 1]], cc = m->vertices[t[i + 2]];
            // The cross product of two edges gives the side the winding faces. It must lie within
            // 90 degrees of the summed corner normals; a triangle of no area gives a zero vector
            // and fails too, as the comparison is strict.
            const Vector3 facing = Vector3::cross(b - a, cc - a);
            const Vector3 normal = m->normals[t[i]] + m->normals[t[i + 1]] + m->normals[t[i + 2]];
            EXPECT_GT(Vector3::dot(facing, normal), 0.0f) << "triangle " << i / 3;
        }
    }
    // Names are matched by case: "cube" is found above, "Cube" gives null.
    EXPECT_FALSE(make_primitive_mesh("Cube"));
}

TEST(MeshCombine, TransformsEachPartByItsMatrixIntoOneSubMesh) {
    MeshRef tri = triangle();
    auto two = std::make_shared<Mesh>("Two");
    two->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    two->submeshes = {{0, 1, 2}, {0, 2, 3}};  // no normals, no uv
    const Matrix4x4 moved = Matrix4x4::trs({10, 0, 0}, Quaternion::identity(), {1, 1, 1});
    // Scale applies first, then rotation, then translation: (1, 0, 0) becomes (4, 0, 0), then (0,
    // 0, -4), then (0, 5, -4).
    const Matrix4x4 turned = Matrix4x4::trs({0, 5, 0}, Quaternion::euler({0, 90, 0}), {4, 1, 1});
    // Stretched along x: a slanted normal goes through the inverse transpose, not the matrix.
    MeshRef slanted = triangle("Slanted");
    // The inverse transpose divides x by 4, so (1, 0, 1) turns into the direction (0.25, 0, 1);
    // the matrix itself would give (4, 0, 1).
    slanted->normals.assign(3, Vector3(1, 0, 1).normalized());
    const Matrix4x4 stretched = Matrix4x4::trs({0, 5, 0}, Quaternion::identity(), {4, 1, 1});
    // The part with a null mesh is skipped and shifts nothing, which leaves 3 + 4 + 3 = 10
    // vertices.
    const CombinePart parts[] = {{tri, moved}, {nullptr, moved}, {two, turned}, {slanted, stretched}};

    Mesh out("Out");
    out.combine(parts);
    EXPECT_FALSE(out.check());
    ASSERT_EQ(out.vertex_count(), 10u);
    ASSERT_EQ(out.submeshes.size(), 1u);
    // Each part's indices move up by the vertices before it: 0 for the first, 3 for the second, 7
    // for the last. So {0, 2, 3} of the second part becomes 3, 5, 6, and its two sub-meshes merge
    // into the one list.
    EXPECT_EQ(out.submeshes[0], (std::vector<Mesh::Index>{0, 1, 2, 3, 4, 5, 3, 5, 6, 7, 8, 9}));
    expect_near(out.vertices[1], {11, 0, 0});
    expect_near(out.vertices[4], turned.multiply_point3x4({1, 0, 0}));
    // The same vertex worked out by hand, which also pins the direction of the rotation.
    expect_near(out.vertices[4], {0, 5, -4});
    expect_near(out.vertices[9], {0, 6, 0});
    // Normals: the first part's as they were, zeros for the part without any, the stretched ones
    // through the inverse transpose and of length 1.
    expect_near(out.normals[0], {0, 0, 1});
    expect_near(out.normals[3], {0, 0, 0});
    expect_near(out.normals[7], Vector3(0.25f, 0, 1).normalized());
    // The part without texture coordinates is filled with zeros so that the count still matches
    // the vertices; entry 5 falls in that part, entry 9 is the last corner of the final one.
    ASSERT_EQ(out.uv.size(), 10u);
    EXPECT_EQ(out.uv[9], Vector2(0, 1));
    EXPECT_EQ(out.uv[5], Vector2(0, 0));
}

TEST(MeshCombine, AFailureLeavesTheMeshAsItWas) {
    MeshRef tri = triangle();
    auto broken = triangle("Broken");
    // Index 7 is past the 3 vertices, so this part cannot pass check().
    broken->submeshes[0][1] = 7;
    const Matrix4x4 id;
    Mesh out("Out");
    out.vertices = {{1, 2, 3}};

    // Two triangles make 6 vertices: one too many for a limit of 5, and exactly at the limit of 6
    // used at the end, which is allowed.
    const CombinePart too_many[] = {{tri, id}, {tri, id}};
    EXPECT_THROW(out.combine(too_many, 5), std::length_error);
    // The sound part comes first, so a combine that wrote as it went would already have changed
    // the mesh when it reached the broken one.
    const CombinePart bad[] = {{tri, id}, {broken, id}};
    EXPECT_THROW(out.combine(bad), std::invalid_argument);
    EXPECT_EQ(out.vertices, (std::vector<Vector3>{{1, 2, 3}}));
    EXPECT_TRUE(out.submeshes.empty());

    // Success replaces the old contents: 6 vertices, not 7 with the one set above.
    out.combine(too_many, 6);
    EXPECT_EQ(out.vertex_count(), 6u);
}

}  // namespace
}  // namespace korvex
