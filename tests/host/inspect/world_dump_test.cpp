// The whole-scene dump: objects by path in scene order with their flags and placements, every
// component's declared fields and run state, kept and inactive objects, and identical runs.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "korvex/host/inspect/object_path.h"
#include "korvex/host/inspect/value_json.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/render/mesh.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

using Json = nlohmann::ordered_json;

/// A component declared only through describe() and describe_state(): the dump needs nothing else.
class DumpProbe final : public Component {
public:
    static constexpr std::string_view kClassName = "DumpProbe";
    void describe(Fields& f) override {
        f.add("label", label);
        f.add("note", note);
        f.add("target", target);
        f.add("ratio", ratio);
        f.add("counts", counts);
        f.add("paint", paint);
        f.add("key", key, {.secret = true});
        f.add("spareKey", spare_key, {.secret = true});
    }
    void describe_state(Fields& f) override { f.add("fixedSteps", fixed_steps); }
    void on_fixed_update() override { ++fixed_steps; }

    Text label;
    Text note;
    ObjectRef target;
    float ratio = 1.0f;
    std::vector<int> counts;
    MaterialRef paint;
    Text key;
    Text spare_key;
    int fixed_steps = 0;
};

void register_dump_probe(Registry& r) { r.add_component<DumpProbe>("Test", "fields of several kinds"); }
const Registry& registry() { return test::suite_registry<register_dump_probe>(); }

constexpr const char* kScene = R"({
  "format": "korvex-scene", "version": 1,
  "materials": [{"name": "Paint", "colors": {"_Color": [0.5, 0.25, 1, 1]}}],
  "objects": [
    {"name": "Root", "layer": 3, "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "children": [
       {"name": "Kid", "transform": {"position": [1, 0, 0]}},
       {"name": "Kid", "active": false, "layer": 5, "children": [{"name": "Grandchild"}]}]},
    {"name": "Ball", "transform": {"position": [0, 10, 0]},
     "components": [{"class": "SphereCollider", "fields": {"radius": 0.5}},
                    {"class": "RigidBody", "fields": {"mass": 2}}]},
    {"name": "Ball", "components": [{"class": "DumpProbe", "enabled": false}]},
    {"name": "Kid"},
    {"name": "Probe", "keep_alive": true,
     "components": [{"class": "DumpProbe",
                     "fields": {"label": "hi", "target": "Grandchild", "counts": [1, 2], "paint": "Paint",
                                "key": "hunter2"}}],
     "machines": [{"name": "Main", "variables": [{"name": "n", "type": "int", "value": 4}],
                   "states": [{"name": "Idle"}]}]}
  ]
})";

class WorldDump : public BehaviourWorld {
protected:
    WorldDump() : BehaviourWorld(registry()) {}

    void load(const char* text) {
        const LoadResult r = load_scene_text(text, "scene.json", *world_);
        ASSERT_TRUE(r.ok()) << r.errors.front().to_string();
    }
    GameObject& object(std::string_view name) { return *world_->scene().find_including_inactive(name); }
};

/// Numbers and arrays of numbers within `tolerance`; everything else exactly.
void expect_matches(const Json& actual, const Json& expected, double tolerance, const std::string& where) {
    if (expected.is_number() && tolerance > 0) {
        ASSERT_TRUE(actual.is_number()) << where << ": " << actual.dump();
        EXPECT_NEAR(actual.get<double>(), expected.get<double>(), tolerance) << where;
    } else if (expected.is_array() && tolerance > 0) {
        ASSERT_TRUE(actual.is_array() && actual.size() == expected.size()) << where << ": " << actual.dump();
        for (std::size_t i = 0; i < expected.size(); ++i)
            expect_matches(actual[i], expected[i], tolerance, where + "/" + std::to_string(i));
    } else {
        EXPECT_EQ(actual, expected) << where;
    }
}

TEST_F(WorldDump, ShowsEveryObjectWithItsPlacementComponentsAndState) {
    load(kScene);
    auto& probe = *object("Probe").get_component<DumpProbe>();
    probe.ratio = std::numeric_limits<float>::quiet_NaN();
    world_->run(30);  // 0.5 s: the ball falls for 25 fixed steps
    const std::string text = dump_world(*world_);
    const Json dump = Json::parse(text);  // as a reader of the file sees it
    const RigidBody& ball = *object("Ball").get_component<RigidBody>();
    ASSERT_LT(ball.velocity().y, -4.0f);

    struct Case {
        const char* pointer;
        Json expected;
        double tolerance = 0;
    };
    const Case cases[] = {
        // Roots in scene order, each followed by its descendants; repeated names get an index.
        {"/objects/0/path", "Root"},
        {"/objects/1/path", "Root/Kid"},
        {"/objects/2/path", "Root/Kid[1]"},
        {"/objects/3/path", "Root/Kid[1]/Grandchild"},
        {"/objects/4/path", "Ball"},
        {"/objects/5/path", "Ball[1]"},
        {"/objects/6/path", "Kid"},
        {"/objects/7/path", "Probe"},
        // Flags: an inactive child, and an active grandchild under it.
        {"/objects/0/layer", 3},
        {"/objects/2/active", false},
        {"/objects/2/active_in_hierarchy", false},
        {"/objects/2/layer", 5},
        {"/objects/3/active", true},
        {"/objects/3/active_in_hierarchy", false},
        {"/objects/7/keep_alive", true},
        {"/objects/0/keep_alive", false},
        // Local and world placement.
        {"/objects/0/local/rotation", Json::array({0, 90, 0}), 1e-4},
        {"/objects/0/local/quaternion", Json::array({0, std::sqrt(0.5), 0, std::sqrt(0.5)}), 1e-6},
        {"/objects/1/local/position", Json::array({1, 0, 0})},
        {"/objects/1/local/scale", Json::array({1, 1, 1})},
        {"/objects/1/world/position", Json::array({1, 2, 1}), 1e-5},
        {"/objects/1/world/rotation", Json::array({0, 90, 0}), 1e-4},
        {"/objects/1/world/scale", Json::array({2, 2, 2})},
        // Components in attach order with their declared fields; a body's velocity and sleep state.
        {"/objects/4/components/0/class", "SphereCollider"},
        {"/objects/4/components/0/fields/radius", 0.5},
        {"/objects/4/components/1/class", "RigidBody"},
        {"/objects/4/components/1/enabled", true},
        {"/objects/4/components/1/fields/mass", 2.0},
        {"/objects/4/components/1/fields/velocity", Json::array({0, -9.81 * 0.02 * 25, 0}), 1e-4},
        {"/objects/4/components/1/fields/velocity", scalar_json(ball.velocity())},
        {"/objects/4/components/1/state/sleeping", false},
        {"/objects/4/world/position", scalar_json(ball.transform().position())},
        {"/objects/5/components/0/enabled", false},
        {"/objects/5/components/0/state/fixedSteps", 0},
        // A component of any class, by its declaration: texts, none, references by path, NaN as
        // null, lists, materials, secrets, and run state.
        {"/objects/7/components/0/class", "DumpProbe"},
        {"/objects/7/components/0/enabled", true},
        {"/objects/7/components/0/fields/label", "hi"},
        {"/objects/7/components/0/fields/note", nullptr},
        {"/objects/7/components/0/fields/target", "Root/Kid[1]/Grandchild"},
        {"/objects/7/components/0/fields/ratio", nullptr},
        {"/objects/7/components/0/fields/counts", Json::array({1, 2})},
        {"/objects/7/components/0/fields/paint", "Paint"},
        {"/objects/7/components/0/fields/key", "<secret>"},
        {"/objects/7/components/0/fields/spareKey", nullptr},
        {"/objects/7/components/0/state/fixedSteps", 25},
        {"/objects/7/components/1/class", "StateMachine"},
        {"/objects/7/components/1/machine", "Main"},
        // Machines keep their entries, with the object's path beside its name.
        {"/machines/0/object", "Probe"},
        {"/machines/0/path", "Probe"},
        {"/machines/0/state", "Idle"},
        {"/machines/0/variables/n", 4},
        {"/materials/0/name", "Paint"},
        {"/materials/0/colors/_Color", Json::array({0.5, 0.25, 1.0, 1.0})},
        {"/frame", 30},
    };
    for (const Case& c : cases) {
        const Json::json_pointer pointer(c.pointer);
        ASSERT_TRUE(dump.contains(pointer)) << c.pointer << " missing in\n" << dump.dump(2);
        expect_matches(dump.at(pointer), c.expected, c.tolerance, c.pointer);
    }
    EXPECT_EQ(dump["objects"].size(), 8u);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);

    // One object's path worked out on its own agrees with the paths of the whole scene.
    const ObjectPaths paths(world_->scene());
    for (const GameObject* g : paths.order()) EXPECT_EQ(object_path(*g), paths.path(*g));
}

TEST_F(WorldDump, KeepsObjectsKeptAliveAcrossALoad) {
    load(kScene);
    world_->run(1);
    world_->scene().unload_all();
    load(R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Later"}]})");
    world_->run(1);
    const Json dump = world_json(*world_);
    std::vector<std::string> paths;
    for (const Json& o : dump["objects"]) paths.push_back(o["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"Probe", "Later"}));
    // Its reference into the unloaded objects now reads as none.
    EXPECT_EQ(dump["objects"][0]["components"][0]["fields"]["target"], nullptr);
}

TEST_F(WorldDump, MeshDataIsWrittenOnceAndLaterMeshesOfTheSameDataNameIt) {
    const auto mesh = [&](const char* name, float x) {
        auto m = std::make_shared<Mesh>(name);
        m->vertices = {{0, 0, 0}, {x, 0, 0}, {0, 1, 0}};
        m->submeshes = {{0, 1, 2}};
        world_->scene().add_asset(m);
    };
    mesh("Part", 1);
    mesh("Other", 2);
    mesh("Part (Instance)", 1);
    mesh("Part (Combined)", 1);
    const Json meshes = world_json(*world_)["meshes"];
    ASSERT_EQ(meshes.size(), 4u);
    EXPECT_FALSE(meshes[0].contains("data_of"));
    EXPECT_EQ(meshes[0]["vertices"].size(), 3u);
    EXPECT_EQ(meshes[1]["vertices"][1], Json::parse("[2.0, 0.0, 0.0]"));
    for (int i : {2, 3}) {
        EXPECT_EQ(meshes[i]["data_of"], 0) << i;
        EXPECT_FALSE(meshes[i].contains("vertices")) << i;
        EXPECT_EQ(meshes[i]["vertex_count"], 3) << i;  // counts and bounds stay with each
        EXPECT_EQ(meshes[i]["bounds"], meshes[0]["bounds"]) << i;
    }
}

TEST_F(WorldDump, TwoRunsGiveIdenticalDumps) {
    load(kScene);
    world_->run(90);
    World again(registry());
    ASSERT_TRUE(load_scene_text(kScene, "scene.json", again).ok());
    again.run(90);
    const std::string first = dump_world(*world_);
    EXPECT_EQ(first, dump_world(again));
    // Vectors stay on one line; the text parses back to the same document.
    EXPECT_NE(first.find("\"scale\": [2.0, 2.0, 2.0]"), std::string::npos) << first;
    EXPECT_EQ(Json::parse(first), world_json(again));
}

TEST(ObjectPath, IndexesRepeatedNamesAmongSiblingsAndRoots) {
    World world(registry());
    Scene& scene = world.scene();
    GameObject& a = scene.create("A");
    GameObject& a1 = scene.create("A");
    GameObject& b = scene.create("B", &a1.transform());
    GameObject& b1 = scene.create("B", &a1.transform());
    GameObject& c = scene.create("C", &b1.transform());
    const ObjectPaths paths(scene);
    const std::vector<std::pair<const GameObject*, std::string>> expected = {
        {&a, "A"}, {&a1, "A[1]"}, {&b, "A[1]/B"}, {&b1, "A[1]/B[1]"}, {&c, "A[1]/B[1]/C"}};
    std::vector<const GameObject*> order;
    for (const auto& [g, path] : expected) {
        EXPECT_EQ(object_path(*g), path);
        EXPECT_EQ(paths.path(*g), path);
        order.push_back(g);
    }
    EXPECT_EQ(paths.order(), order);
    // A path follows the hierarchy: with the first B moved under the second, one B is left at
    // that level, and the moved one comes after C.
    b.transform().set_parent(&b1.transform());
    EXPECT_EQ(object_path(b1), "A[1]/B");
    EXPECT_EQ(object_path(b), "A[1]/B/B");
    EXPECT_EQ(object_path(c), "A[1]/B/C");
    EXPECT_EQ(ObjectPaths(scene).order(), (std::vector<const GameObject*>{&a, &a1, &b1, &c, &b}));
}

}  // namespace
}  // namespace korvex::test
