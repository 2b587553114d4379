// Mesh filters' shared and own meshes, line renderers' positions before and after a count change,
// and components that require others.

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/behaviour_world.h"
#include "korvex/host/register_host.h"
#include "korvex/host/render/line_renderer.h"
#include "korvex/host/render/mesh_filter.h"
#include "korvex/host/render/primitive_mesh.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

/// Needs a mesh filter and a renderer, as a component drawing a mesh would.
class NeedsFilter final : public Component {
public:
    static constexpr std::string_view kClassName = "NeedsFilter";
    std::span<const std::string_view> required_components() const override { return kRequired; }

private:
    // The array is static, so the span handed out stays valid. Its order shows in the result: the
    // mesh filter is added before the renderer.
    static constexpr std::string_view kRequired[] = {"MeshFilter", "Renderer"};
};

/// Two classes that require each other.
class Ping final : public Component {
public:
    static constexpr std::string_view kClassName = "Ping";
    std::span<const std::string_view> required_components() const override { return kRequired; }

private:
    static constexpr std::string_view kRequired[] = {"Pong"};
};
class Pong final : public Component {
public:
    static constexpr std::string_view kClassName = "Pong";
    std::span<const std::string_view> required_components() const override { return kRequired; }

private:
    // This closes the circle: adding either class asks for the other, which asks for the first
    // again.
    static constexpr std::string_view kRequired[] = {"Ping"};
};

void register_filter_tests(Registry& r) {
    r.add_component<NeedsFilter>("Test");
    r.add_component<Ping>("Test");
    r.add_component<Pong>("Test");
}
const Registry& registry() { return test::suite_registry<register_filter_tests>(); }

class RenderComponents : public test::BehaviourWorld {
protected:
    RenderComponents() : BehaviourWorld(registry()) {}
};

TEST_F(RenderComponents, AnOwnMeshIsACopyMadeOnFirstUse) {
    MeshRef cube = make_primitive_mesh("cube");
    world_->scene().add_asset(cube);
    auto& a = world_->scene().create("A").add_component<MeshFilter>();
    auto& b = world_->scene().create("B").add_component<MeshFilter>();
    a.set_shared_mesh(cube);
    b.set_shared_mesh(cube);

    MeshRef own = a.mesh();
    own->vertices[0] = {0, 9, 0};
    EXPECT_EQ(own->name, "cube (Instance)");
    EXPECT_EQ(a.mesh(), own);  // copied once
    EXPECT_EQ(a.shared_mesh(), own);
    EXPECT_EQ(b.shared_mesh(), cube);
    EXPECT_EQ(cube->vertices, make_primitive_mesh("cube")->vertices);
    EXPECT_EQ(world_->scene().find_asset("cube (Instance)"), own);

    auto given = std::make_shared<Mesh>("Given");
    b.set_mesh(given);
    EXPECT_EQ(b.mesh(), given);  // given as its own: no copy
    EXPECT_EQ(world_->scene().find_asset("Given (Instance)"), nullptr);
}

TEST_F(RenderComponents, LinePositionsKeepTheirPlacesAcrossACountChange) {
    auto& line = world_->scene().create("L").add_component<LineRenderer>();
    EXPECT_EQ(line.positions(), (std::vector<Vector3>{{0, 0, 0}, {0, 0, 1}}));
    EXPECT_TRUE(line.use_world_space());
    EXPECT_EQ(line.start_color(), Color(1, 1, 1, 1));
    EXPECT_EQ(line.end_width(), 1.0f);

    line.set_position(1, {5, 5, 5});
    line.set_position_count(4);
    EXPECT_EQ(line.positions(), (std::vector<Vector3>{{0, 0, 0}, {5, 5, 5}, {0, 0, 0}, {0, 0, 0}}));
    line.set_position_count(1);
    EXPECT_EQ(line.position(0), Vector3(0, 0, 0));
    EXPECT_THROW(line.set_position(1, {}), std::out_of_range);
    EXPECT_THROW(line.set_position_count(-1), std::out_of_range);
    EXPECT_THROW(line.set_position_count(LineRenderer::kMaxPositions + 1), std::out_of_range);
    EXPECT_EQ(line.position_count(), 1);
}

TEST_F(RenderComponents, AddingAComponentAddsWhatItRequiresOnce) {
    GameObject& bare = world_->scene().create("Bare");
    bare.add_component<NeedsFilter>();
    ASSERT_EQ(bare.components().size(), 3u);
    EXPECT_EQ(bare.components()[0]->class_name(), "MeshFilter");
    EXPECT_EQ(bare.components()[1]->class_name(), "Renderer");
    EXPECT_EQ(bare.components()[2]->class_name(), "NeedsFilter");

    GameObject& half = world_->scene().create("Half");
    half.add_component<MeshFilter>();
    half.add_component("NeedsFilter");
    half.add_component("NeedsFilter");
    std::vector<std::string_view> classes;
    for (const auto& c : half.components()) classes.push_back(c->class_name());
    EXPECT_EQ(classes, (std::vector<std::string_view>{"MeshFilter", "Renderer", "NeedsFilter", "NeedsFilter"}));

    // A clone copies the components as they are, adding nothing.
    GameObject& copy = world_->scene().clone(bare);
    EXPECT_EQ(copy.components().size(), 3u);

    // Requirements that come round in a circle end there.
    GameObject& ping = world_->scene().create("Ping");
    ping.add_component("Ping");
    ASSERT_EQ(ping.components().size(), 2u);
    EXPECT_EQ(ping.components()[0]->class_name(), "Pong");
    EXPECT_EQ(ping.components()[1]->class_name(), "Ping");
}

}  // namespace
}  // namespace korvex
