// CombineMeshes on a real hierarchy: the components it brings, which objects it merges and hides
// (inactive descendants untouched), the merged data in world coordinates, and the limits.

#include <gmock/gmock.h>

#include "korvex/effects/combine_meshes.h"
#include "korvex/host/render/mesh_filter.h"
#include "korvex/host/render/mesh_renderer.h"
#include "korvex/host/render/primitive_mesh.h"
#include "korvex/host/scene_file/scene_loader.h"

#include "effects_world.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class CombineMeshesTest : public EffectsWorld {
protected:
    static MeshRef triangle() {
        auto m = std::make_shared<Mesh>("Tri");
        m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        m->submeshes = {{0, 1, 2}};
        return m;
    }
    /// An object with a filter holding `mesh`.
    GameObject& part(const std::string& name, GameObject* parent, MeshRef mesh, Vector3 at = {}) {
        GameObject& g = object(name, parent);
        g.transform().set_local_position(at);
        g.add_component<MeshFilter>().set_shared_mesh(std::move(mesh));
        return g;
    }
    static MeshRef merged(const GameObject& g) { return g.get_component<MeshFilter>()->shared_mesh(); }
};

TEST_F(CombineMeshesTest, AddingItAddsAFilterAndARendererWhereMissing) {
    GameObject& g = object("Root");
    g.add_component<CombineMeshes>();
    std::vector<std::string_view> classes;
    for (const auto& c : g.components()) classes.push_back(c->class_name());
    EXPECT_THAT(classes, ElementsAre("MeshFilter", "MeshRenderer", "CombineMeshes"));

    // A file may list the filter after the component that needs it; the renderer is added after both.
    World& w = make_world();
    const LoadResult r = load_scene_text(R"({"format": "korvex-scene", "version": 1, "objects": [
        {"name": "Root", "components": [{"class": "CombineMeshes"},
                                        {"class": "MeshFilter", "fields": {"mesh": "cube"}}]}]})",
                                         "combine.json", w);
    for (const auto& e : r.errors) ADD_FAILURE() << e.to_string();
    classes.clear();
    for (const auto& c : w.scene().find("Root")->components()) classes.push_back(c->class_name());
    EXPECT_THAT(classes, ElementsAre("CombineMeshes", "MeshFilter", "MeshRenderer"));
    w.step();
    EXPECT_EQ(merged(*w.scene().find("Root"))->vertex_count(), 24u);
}

TEST_F(CombineMeshesTest, InactiveDescendantsAreLeftAsTheyAre) {
    struct Case {
        const char* off;  ///< switched off before the first frame; nullptr: none
        std::size_t vertices;
        std::vector<std::string> inactive;  ///< own flag off afterwards
    };
    const Case cases[] = {
        {nullptr, 3 + 3 + 4 + 24 + 3, {"A", "B", "C", "E"}},
        {"B", 3 + 3 + 3, {"A", "B", "E"}},  // B's child C stays on, unmerged
        {"C", 3 + 3 + 4 + 3, {"A", "B", "C", "E"}},
        {"D", 3 + 3 + 4 + 24, {"A", "B", "C", "D"}},  // E under it keeps its own flag on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off ? c.off : "none");
        make_world();
        // Root (own tri) with A (tri), B (quad) over C (cube), and D without a filter over E (tri).
        GameObject& root = object("Root");
        root.add_component<MeshFilter>().set_shared_mesh(triangle());
        part("A", &root, triangle());
        GameObject& b = part("B", &root, make_primitive_mesh("quad"));
        part("C", &b, make_primitive_mesh("cube"));
        GameObject& d = object("D", &root);
        part("E", &d, triangle());
        root.add_component<CombineMeshes>();
        if (c.off) scene().find_including_inactive(c.off)->set_active(false);
        world().step();

        EXPECT_TRUE(root.active_self());
        EXPECT_TRUE(root.active_in_hierarchy());
        const MeshRef m = merged(root);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->name, "Root (Combined)");
        EXPECT_EQ(m->vertex_count(), c.vertices);
        EXPECT_EQ(m->submeshes.size(), 1u);
        EXPECT_EQ(scene().find_asset("Root (Combined)"), m);
        std::vector<std::string> inactive;
        for (const GameObject* g : scene().objects())
            if (!g->active_self()) inactive.push_back(g->name());
        EXPECT_EQ(inactive, c.inactive);
    }
}

TEST_F(CombineMeshesTest, PartsMeetInWorldCoordinatesAndAFilterWithoutAMeshAddsNothing) {
    GameObject& root = object("Root");
    root.transform().set_position({0, 0, 5});
    root.add_component<CombineMeshes>();  // its own filter, added for it, holds no mesh
    GameObject& big = part("Big", &root, triangle(), {10, 0, -5});
    big.transform().set_local_scale({2, 2, 2});
    part("Small", &big, triangle(), {0, 1, 0});
    world().step();

    const MeshRef m = merged(root);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vertices, (std::vector<Vector3>{{10, 0, 0}, {12, 0, 0}, {10, 2, 0}, {10, 2, 0}, {12, 2, 0}, {10, 4, 0}}));
    EXPECT_EQ(m->submeshes[0], (std::vector<Mesh::Index>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(m->normals.empty());
    EXPECT_THAT(logged(LogLevel::Error), IsEmpty());
}

TEST_F(CombineMeshesTest, TooManyVerticesChangeNothingAndABrokenPartIsLeftOut) {
    GameObject& root = object("Root");
    auto& combine = root.add_component<CombineMeshes>();
    part("A", &root, triangle());
    MeshRef broken = triangle();
    broken->name = "Broken";
    broken->submeshes[0][2] = 9;
    part("B", &root, broken);

    combine.combine(2);
    EXPECT_THAT(logged(LogLevel::Error),
                ElementsAre(HasSubstr("mesh \"Broken\" of \"Root/B\" is left out: index 2 of sub-mesh 0 is 9"),
                            "CombineMeshes on \"Root\": the parts hold 3 vertices, more than the 2 a mesh can index; "
                            "nothing is combined"));
    EXPECT_FALSE(merged(root));
    EXPECT_TRUE(scene().find("A"));

    world().step();  // the start hook, without a limit to speak of
    EXPECT_EQ(merged(root)->vertex_count(), 3u);
    EXPECT_FALSE(scene().find_including_inactive("B")->active_self());
}

}  // namespace
}  // namespace korvex::test
