// Meshes in scene files: authored data and named primitives reach the filters and the dump, and
// data that does not hold together is refused at its path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/register_host.h"
#include "korvex/host/render/line_renderer.h"
#include "korvex/host/render/mesh_filter.h"
#include "korvex/host/render/skinned_mesh_renderer.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

const Registry& registry() { return test::host_registry(); }

std::string scene_with(const std::string& meshes, const std::string& objects = "[]") {
    return R"({"format": "korvex-scene", "version": 1,
      "materials": [{"name": "Paint", "shader": "Unlit/Color"}],
      "meshes": )" +
           meshes + R"(, "objects": )" + objects + "}";
}

// Four vertices and two triangles that share the edge 1-2, each triangle in a sub-mesh of its own.
// The expected dump follows from these numbers: 3 + 3 = 6 indices, and bounds from (0, 0, 0) to
// (1, 2, 0).
constexpr const char* kBlade =
    R"([{"name": "Blade", "vertices": [[0, 0, 0], [1, 0, 0], [0, 2, 0], [1, 2, 0]],
         "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1], [0, 0, -1]],
         "uv": [[0, 0], [1, 0], [0, 1], [1, 1]],
         "submeshes": [[0, 2, 1], [1, 2, 3]]}])";

TEST(MeshLoading, FileMeshesAndPrimitivesReachTheFiltersAndTheDump) {
    World world(registry());
    const std::string objects = R"([
      {"name": "Sword", "components": [{"class": "MeshFilter", "fields": {"mesh": "Blade"}},
                                       {"class": "MeshRenderer", "fields": {"materials": ["Paint"]}}]},
      {"name": "Box", "components": [{"class": "MeshFilter", "fields": {"mesh": "cube"}}]},
      {"name": "Box2", "components": [{"class": "MeshFilter", "fields": {"mesh": "cube"}}]},
      {"name": "Skin", "components": [{"class": "SkinnedMeshRenderer",
                                       "fields": {"sharedMesh": "Blade", "bones": ["Sword", null], "rootBone": "Box"}}]},
      {"name": "Line", "components": [{"class": "LineRenderer",
                                       "fields": {"positions": [[0, 0, 0], [1, 1, 1], [2, 0, 0]], "startWidth": 0.5}}]}])";
    const LoadResult r = load_scene_text(scene_with(kBlade, objects), "meshes.json", world);
    // ADD_FAILURE does not end the test, so each loader message gets printed and not just the
    // first.
    for (const auto& e : r.errors) ADD_FAILURE() << e.to_string();

    Scene& scene = world.scene();
    const MeshRef blade = scene.find("Sword")->get_component<MeshFilter>()->shared_mesh();
    ASSERT_TRUE(blade);
    EXPECT_EQ(blade->submeshes, (std::vector<std::vector<Mesh::Index>>{{0, 2, 1}, {1, 2, 3}}));
    EXPECT_EQ(blade->uv[3], Vector2(1, 1));
    // A primitive named twice is one asset.
    const MeshRef cube = scene.find("Box")->get_component<MeshFilter>()->shared_mesh();
    ASSERT_TRUE(cube);
    EXPECT_EQ(scene.find("Box2")->get_component<MeshFilter>()->shared_mesh(), cube);
    const auto* skin = scene.find("Skin")->get_component<SkinnedMeshRenderer>();
    EXPECT_EQ(skin->shared_mesh(), blade);
    ASSERT_EQ(skin->bones().size(), 2u);
    EXPECT_EQ(skin->bones()[0].get(), scene.find("Sword"));
    // The null in "bones" keeps its slot as an empty reference. Dropping it would shift the bones
    // after it to other indices.
    EXPECT_FALSE(skin->bones()[1]);
    EXPECT_EQ(skin->root_bone(), scene.find("Box"));
    EXPECT_EQ(scene.find("Line")->get_component<LineRenderer>()->position_count(), 3);

    const auto dump = world_json(world);
    EXPECT_EQ(dump["materials"][0]["shader"], "Unlit/Color");
    // Four components name a mesh, but only two assets may appear: Blade, shared by Sword and
    // Skin, and cube, shared by Box and Box2. The size is asserted because the lines below index
    // into the array.
    ASSERT_EQ(dump["meshes"].size(), 2u);
    const auto& m = dump["meshes"][0];
    EXPECT_EQ(m["name"], "Blade");
    EXPECT_EQ(m["vertex_count"], 4);
    EXPECT_EQ(m["index_count"], 6);
    EXPECT_EQ(m["bounds"]["min"], nlohmann::ordered_json::parse("[0.0, 0.0, 0.0]"));
    EXPECT_EQ(m["bounds"]["max"], nlohmann::ordered_json::parse("[1.0, 2.0, 0.0]"));
    EXPECT_EQ(m["uv"][1], nlohmann::ordered_json::parse("[1.0, 0.0]"));
    // The dump groups the flat index list in threes, so the second sub-mesh, {1, 2, 3}, comes out
    // as one triangle.
    EXPECT_EQ(m["submeshes"][1]["triangles"], nlohmann::ordered_json::parse("[[1, 2, 3]]"));
    EXPECT_EQ(dump["meshes"][1]["name"], "cube");
    EXPECT_EQ(dump["meshes"][1]["vertex_count"], 24);
    const auto& sword = dump["objects"][0];
    ASSERT_EQ(sword["name"], "Sword");
    // A mesh field is dumped as the asset's name, the same spelling the scene uses, and not as a
    // copy of the mesh data.
    EXPECT_EQ(sword["components"][0]["fields"]["mesh"], "Blade");
}

TEST(MeshLoading, DataThatDoesNotHoldTogetherIsRefusedAtItsPath) {
    struct Case {
        const char* name;
        std::string meshes;
        std::string objects;
        std::vector<std::string> errors;  ///< "path: message"
    };
    const std::string tri = R"("vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]])";
    const std::vector<Case> cases = {
        {"index out of range",
         R"([{"name": "M", )" + tri + R"(, "triangles": [0, 1, 3, 0, 1, -2]}])",
         "[]",
         {"/meshes/0/triangles/2: vertex index 3 is out of range: the mesh has 3 vertices (0..2)",
          "/meshes/0/triangles/5: expected a vertex index (an int 0 or more), got -2"}},
        {"not whole triangles",
         R"([{"name": "M", )" + tri + R"(, "submeshes": [[0, 1, 2], [0, 1, 2, 0]]}])",
         "[]",
         {"/meshes/0/submeshes/1: 4 indices are not a whole number of triangles: give three vertex indices per "
          "triangle"}},
        {"array lengths that do not match",
         R"([{"name": "M", )" + tri + R"(, "normals": [[0, 0, 1]], "uv": [[0, 0], [1], [0, 1], [1, 1]]}])",
         "[]",
         {"/meshes/0/normals: expected one normal per vertex (3), got 1",
          "/meshes/0/uv/1: expected texture coordinates [u, v], got an array of 1",
          "/meshes/0/uv: expected one pair of texture coordinates per vertex (3), got 4"}},
        {"indices without vertices",
         R"([{"name": "M", "triangles": [0, 0, 0]}])",
         "[]",
         {"/meshes/0/triangles/0: vertex index 0 is out of range: the mesh has 0 vertices",
          "/meshes/0/triangles/1: vertex index 0 is out of range: the mesh has 0 vertices",
          "/meshes/0/triangles/2: vertex index 0 is out of range: the mesh has 0 vertices"}},
        {"names",
         R"([{"name": "cube"}, {"name": "Paint"}, {"name": "M"}, {"name": "M"}, {"vertices": []}])",
         "[]",
         {"/meshes/0/name: mesh name \"cube\" is a built-in primitive; give the mesh another name",
          "/meshes/1/name: mesh name \"Paint\" is already a material's; asset names are unique",
          "/meshes/3/name: mesh \"M\" is defined twice", "/meshes/4: missing \"name\": expected a mesh name"}},
        {"both kinds of triangles and a bad vertex",
         R"([{"name": "M", "vertices": [[0, 0]], "triangles": [], "submeshes": [], "colors": 1}])",
         "[]",
         {"/meshes/0/colors: unknown key \"colors\" in a mesh",
          "/meshes/0/vertices/0: expected a vector [x, y, z], got an array of 2",
          "/meshes/0: a mesh gives either \"triangles\" (one sub-mesh) or \"submeshes\", not both"}},
        {"a filter naming what is no mesh",
         "[]",
         R"([{"name": "A", "components": [{"class": "MeshFilter", "fields": {"mesh": "Paint"}},
                                          {"class": "MeshFilter", "fields": {"mesh": "cueb"}}]}])",
         {"/objects/0/components/0/fields/mesh: asset \"Paint\" is not a mesh",
          "/objects/0/components/1/fields/mesh: unknown asset \"cueb\"; did you mean \"cube\"?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(registry());
        const LoadResult r = load_scene_text(scene_with(c.meshes, c.objects), "bad.json", world);
        std::vector<std::string> got;
        for (const auto& e : r.errors) got.push_back(e.path + ": " + e.message);
        EXPECT_EQ(got, c.errors);
        EXPECT_TRUE(world.scene().assets().empty());
    }
}

}  // namespace
}  // namespace korvex
