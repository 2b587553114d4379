// SetMaterialHDRColor on real renderers and materials: the colour products, which material is
// changed, the own copies and the list written back, and the messages of the failure cases.

#include <gmock/gmock.h>

#include "korvex/hierarchy/set_material_hdr_color.h"
#include "korvex/host/render/renderer.h"
#include "korvex/host/scene_file/scene_loader.h"

#include "hierarchy_support.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;

// Runs the action on a "Lamp" object and compares the colour seen through its renderer with that
// of the original shared materials. lamp() builds the materials and records them in shared_,
// set_color() adds a configured action to "Run", and a world step executes it. The expectations
// rest on copying: writes through a renderer go to its own instance, so the originals keep their
// start colour. make_world() does not empty shared_ and lamp() appends to it, so each table row
// clears it to keep shared_[i] equal to that row's material i.
class SetMaterialHDRColorTest : public HierarchyWorld {
protected:
    /// "Lamp" with a Renderer over the shared materials "M0", "M1", "M2", each "_EmissionColor"
    /// (0.5, 0.5, 0.5, 1).
    Renderer& lamp(std::size_t count = 3) {
        GameObject& g = object("Lamp");
        auto& r = g.add_component<Renderer>();
        std::vector<MaterialRef> list;
        for (std::size_t i = 0; i < count; ++i) {
            auto m = std::make_shared<Material>("M" + std::to_string(i));
            // This start colour differs from every colour the tests write, so an untouched
            // material can be recognised by it.
            m->colors["_EmissionColor"] = {0.5f, 0.5f, 0.5f, 1};
            scene().add_asset(m);
            shared_.push_back(m);
            list.push_back(m);
        }
        r.set_shared_materials(std::move(list));
        return r;
    }
    // Actions join "Run" in the order of the calls. The returned reference lets a test change
    // single fields before the step, and target may be null when the test binds the object itself.
    SetMaterialHDRColor& set_color(GameObject* target, Color color, float brightness, int index = 0) {
        auto& a = action<SetMaterialHDRColor>();
        a.gameObject.object = GameObjectParam(ObjectRef(target));
        a.color = ColorParam(color);
        a.brightness = FloatParam(brightness);
        a.materialIndex = IntParam(index);
        return a;
    }
    // Reads with at() and not with [], which on a standard map would insert a missing colour and
    // hide that it was never written.
    static Color emission(const MaterialRef& m) { return m->colors.at("_EmissionColor"); }

    std::vector<MaterialRef> shared_;
};

TEST_F(SetMaterialHDRColorTest, WritesTheColourTimesBrightnessOnAllFourChannels) {
    struct Case {
        const char* name;
        Color color;
        float brightness;
        Color expected;
    };
    // Alpha is multiplied like the other channels: (1, 0.5, 0, 1) at brightness 4 gives (4, 2, 0,
    // 4). All factors and products are exact in binary floating point, so they can be compared
    // without a tolerance.
    const Case cases[] = {
        {"reset values", {0, 0, 0, 1}, 1, {0, 0, 0, 1}},
        {"beyond 1", {1, 0.5f, 0, 1}, 4, {4, 2, 0, 4}},
        {"brightness 0 clears alpha too", {1, 0.5f, 0, 1}, 0, {0, 0, 0, 0}},
        {"negative, no clamping", {0.25f, 1, 2, 0.5f}, -2, {-0.5f, -2, -4, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_world();
        shared_.clear();
        Renderer& r = lamp(1);
        auto& a = set_color(&r.game_object(), c.color, c.brightness);
        world().step();
        // Fetched after the step, when the renderer's first slot holds the own copy and no longer
        // shared_[0].
        const MaterialRef own = r.shared_material();
        EXPECT_EQ(own->name, "M0 (Instance)");
        EXPECT_EQ(emission(own), c.expected);
        EXPECT_EQ(emission(shared_[0]), Color(0.5f, 0.5f, 0.5f, 1));  // the shared material is untouched
        EXPECT_TRUE(a.finished());
    }
}

TEST_F(SetMaterialHDRColorTest, ARendererWithThreeMaterialsChangesTheIndexedOneAndWritesTheListBack) {
    struct Case {
        int index;
        int changed;  ///< -1: none
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, -1}, Case{50, -1}}) {
        SCOPED_TRACE(c.index);
        make_world();
        shared_.clear();
        Renderer& r = lamp(3);
        set_color(&r.game_object(), {1, 1, 1, 1}, 3, c.index);
        world().step();
        const auto& list = r.shared_materials();
        ASSERT_EQ(list.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const Color expected = i == c.changed ? Color(3, 3, 3, 3) : Color(0.5f, 0.5f, 0.5f, 1);
            EXPECT_EQ(emission(list[i]), expected) << i;
            EXPECT_EQ(emission(shared_[i]), Color(0.5f, 0.5f, 0.5f, 1)) << i;
        }
        // The main material is made the object's own in every case; an index past 0 reads the
        // whole list as own copies before it looks at the length.
        EXPECT_EQ(list[0]->name, "M0 (Instance)");
        EXPECT_EQ(list[2]->name, c.index == 0 ? "M2" : "M2 (Instance)");
        EXPECT_THAT(action_logged(LogLevel::Error), ElementsAre());
        EXPECT_THAT(action_logged(LogLevel::Warning), ElementsAre());
    }
}

TEST_F(SetMaterialHDRColorTest, TheNamedColourAndTheGivenMaterial) {
    Renderer& r = lamp(1);
    auto given = std::make_shared<Material>("Given");
    auto& by_name = set_color(&r.game_object(), {1, 0, 0, 1}, 2);
    by_name.namedColor = TextParam(Text::from_utf8("_TintColor"));
    auto& empty_name = set_color(&r.game_object(), {0, 1, 0, 1}, 2);
    empty_name.namedColor = TextParam(Text::empty_text());
    // With a material given, the object (here one without a renderer) is not looked at.
    GameObject& bare = object("Bare");
    auto& direct = set_color(&bare, {0, 0, 1, 1}, 2);
    direct.material = MaterialParam(given);
    world().step();

    const MaterialRef own = r.shared_material();
    EXPECT_EQ(own->colors.at("_TintColor"), Color(2, 0, 0, 2));
    EXPECT_EQ(emission(own), Color(0, 2, 0, 2));
    EXPECT_EQ(emission(given), Color(0, 0, 2, 2));
    EXPECT_THAT(action_logged(LogLevel::Warning), ElementsAre());
}

TEST_F(SetMaterialHDRColorTest, FailuresLogTheirLinesAndChangeNothing) {
    struct Case {
        const char* name;
        enum { NoRenderer, NoMainMaterial, EmptyList, NoneElement, Negative, Unbound } setup;
        int index;
        std::vector<std::string> warnings, errors;
    };
    const Case cases[] = {
        {"no renderer", Case::NoRenderer, 0, {"Missing component: Renderer on: Lamp"}, {}},
        {"no main material", Case::NoMainMaterial, 0, {}, {"Missing Material!"}},
        {"no main material, other index", Case::NoMainMaterial, 2, {}, {"Missing Material!"}},
        {"empty list", Case::EmptyList, 1, {}, {"Missing Material!"}},
        {"none element", Case::NoneElement, 1, {}, {"Missing Material!"}},
        {"negative index", Case::Negative, -1, {}, {"materialIndex -1 is negative; no material is changed"}},
        {"unbound colour", Case::Unbound, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_world();
        shared_.clear();
        GameObject* target;
        if (c.setup == Case::NoRenderer) {
            target = &object("Lamp");
        } else {
            Renderer& r = lamp(3);
            target = &r.game_object();
            std::vector<MaterialRef> list = shared_;
            if (c.setup == Case::NoMainMaterial) list[0] = nullptr;
            if (c.setup == Case::EmptyList) list.clear();
            if (c.setup == Case::NoneElement) list[1] = nullptr;
            r.set_shared_materials(list);
        }
        auto& a = set_color(target, {1, 1, 1, 1}, 2, c.index);
        if (c.setup == Case::Unbound) a.color.set_none();
        world().step();
        for (const MaterialRef& m : shared_) EXPECT_EQ(emission(m), Color(0.5f, 0.5f, 0.5f, 1));
        if (c.setup == Case::Unbound || c.setup == Case::Negative) {
            const auto& list = target->get_component<Renderer>()->shared_materials();
            for (const MaterialRef& m : list) EXPECT_EQ(emission(m), Color(0.5f, 0.5f, 0.5f, 1));
        }
        EXPECT_EQ(action_logged(LogLevel::Warning), c.warnings);
        EXPECT_EQ(action_logged(LogLevel::Error), c.errors);
        EXPECT_TRUE(a.finished());
    }
}

TEST_F(SetMaterialHDRColorTest, EveryFrameWarnsAtEachFetchAndRefetchesWhenTheTargetChanges) {
    GameObject& bare = object("Bare");
    Renderer& r = lamp(1);
    Variable& target = variable("target", Scalar(ObjectRef(&bare)));
    Variable& brightness = variable("k", Scalar(1.0f));
    auto& a = set_color(nullptr, {1, 1, 1, 1}, 1);
    a.gameObject.object.bind(&target);
    a.brightness.bind(&brightness);
    a.everyFrame = true;
    world().run(2);  // the enter and per-frame hooks in the first frame, the per-frame hook in the second
    EXPECT_EQ(action_logged(LogLevel::Warning), (std::vector<std::string>(3, "Missing component: Renderer on: Bare")));
    EXPECT_FALSE(a.finished());

    target.set_value(Scalar(ObjectRef(&r.game_object())));
    brightness.set_value(Scalar(5.0f));
    world().step();
    EXPECT_EQ(emission(r.shared_material()), Color(5, 5, 5, 5));
    brightness.set_value(Scalar(6.0f));
    world().step();
    // The same own copy is written each frame: one instance, no new copies.
    EXPECT_EQ(emission(r.shared_material()), Color(6, 6, 6, 6));
    std::size_t instances = 0;
    for (const AssetRef& asset : scene().assets()) instances += asset->name == "M0 (Instance)";
    EXPECT_EQ(instances, 1u);
    EXPECT_EQ(action_logged(LogLevel::Warning).size(), 3u);
}

TEST(SetMaterialHDRColorScene, GameObjectIsRequiredOnlyWithoutAMaterial) {
    struct Case {
        const char* name;
        const char* params;  ///< besides color and brightness
        const char* error;   ///< at /objects/1/machines/0/states/0/actions/0/params/gameObject; "" for none
        Color ember;         ///< Ember's "_EmissionColor" after one frame
    };
    const Case cases[] = {
        {"the material alone", R"("material": "Ember")", "", {2, 0, 0, 2}},
        {"the object alone", R"("gameObject": "Lamp")", "", {0, 0, 0, 1}},
        {"the material and an unbound object variable",
         R"("material": "Ember", "gameObject": {"var": "none"})",
         "",
         {2, 0, 0, 2}},
        {"neither",
         R"("namedColor": "_Color")",
         "neither parameter \"gameObject\" of SetMaterialHDRColor nor \"material\" is set",
         {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(hierarchy_registry());
        const std::string text = std::string(R"({"format": "korvex-scene", "version": 1,
          "materials": [{"name": "Ember", "colors": {"_EmissionColor": [0, 0, 0, 1]}}],
          "objects": [{"name": "Lamp", "components": [{"class": "Renderer", "fields": {"materials": ["Ember"]}}]},
            {"name": "Driver", "machines": [{"name": "M", "variables": [{"name": "none", "type": "game_object"}],
              "states": [{"name": "Run", "actions": [{"class": "SetMaterialHDRColor",
                "params": {"color": [1, 0, 0, 1], "brightness": 2, )") +
                                 c.params + "}}]}]}]}]}";
        const LoadResult r = load_scene_text(text, "hdr.json", world);
        if (*c.error) {
            ASSERT_EQ(r.errors.size(), 1u);
            EXPECT_EQ(r.errors[0].path, "/objects/1/machines/0/states/0/actions/0/params/gameObject");
            EXPECT_THAT(r.errors[0].message, testing::HasSubstr(c.error));
            continue;
        }
        for (const auto& e : r.errors) ADD_FAILURE() << e.to_string();
        world.step();
        const auto ember = std::dynamic_pointer_cast<Material>(world.scene().find_asset("Ember"));
        ASSERT_TRUE(ember);
        EXPECT_EQ(ember->colors.at("_EmissionColor"), c.ember);
    }
}

}  // namespace
}  // namespace korvex::test
