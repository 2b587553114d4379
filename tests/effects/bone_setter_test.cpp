// FindInChildren's walk, and BoneSetter binding a skinned mesh renderer to bones found by name at
// creation, with its error line, empty slots and the names read back from a renderer.

#include <gmock/gmock.h>

#include "korvex/effects/bone_setter.h"
#include "korvex/effects/extension_methods.h"
#include "korvex/host/render/skinned_mesh_renderer.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/scene_file/scene_loader.h"

#include "effects_world.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class BoneSetterTest : public EffectsWorld {
protected:
    /// Rig ── Hips ── Spine ── Hand
    ///    │       └── Leg ── Foot
    ///    └── Arm (inactive) ── Hand ── Finger
    void rig() {
        GameObject& root = object("Rig");
        GameObject& hips = object("Hips", &root);
        object("Hand", &object("Spine", &hips));
        object("Foot", &object("Leg", &hips));
        GameObject& arm = object("Arm", &root, false);
        object("Finger", &object("Hand", &arm));
    }
    std::string found(std::string_view name) {
        Transform* t = ExtensionMethods::FindInChildren(scene().find("Rig")->transform(), name);
        return t ? object_path(t->game_object()) : "none";
    }
    /// Loads a file whose "Body" has a skinned mesh renderer bound to "Old" and the given BoneSetter
    /// fields, over the rig "New".
    void load_body(const std::string& setter_fields) {
        const std::string text = R"({"format": "korvex-scene", "version": 1, "objects": [
            {"name": "New", "children": [{"name": "Hips", "children": [{"name": "Head"}]}, {"name": "Tail"}]},
            {"name": "Old", "children": [{"name": "Hips"}]},
            {"name": "Body", "components": [
              {"class": "SkinnedMeshRenderer", "fields": {"bones": ["Old/Hips"], "rootBone": "Old"}},
              {"class": "BoneSetter", "fields": )" +
                                 setter_fields + "}]}]}";
        const LoadResult r = load_scene_text(text, "body.json", world());
        for (const auto& e : r.errors) ADD_FAILURE() << e.to_string();
    }
    SkinnedMeshRenderer& body_renderer() { return *scene().find("Body")->get_component<SkinnedMeshRenderer>(); }
    std::vector<std::string> bone_paths(const std::vector<ObjectRef>& bones) {
        std::vector<std::string> out;
        for (const ObjectRef& b : bones) out.push_back(b ? object_path(*b) : "none");
        return out;
    }
};

TEST_F(BoneSetterTest, FindInChildrenWalksDepthFirstFromTheStartIncludingInactiveChildren) {
    rig();
    struct Case {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"Rig", "Rig"},                   // the starting transform is a candidate
        {"Hand", "Rig/Hips/Spine/Hand"},  // two share the name: the first met depth first
        {"Leg", "Rig/Hips/Leg"},
        {"Finger", "Rig/Arm/Hand/Finger"},  // below an inactive child
        {"hand", "none"},                   // names compare exactly
        {"Nobody", "none"},
        {"", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.name), c.found) << c.name;
}

TEST_F(BoneSetterTest, AtCreationTheRendererIsBoundToTheBonesFoundUnderTheRoot) {
    load_body(R"({"skeletonRoot": "New", "boneNames": ["Head", "Missing", "Hips", null, "New"]})");
    const auto& setter = *scene().find("Body")->get_component<BoneSetter>();
    const std::vector<std::string> expected{"New/Hips/Head", "none", "New/Hips", "none", "New"};
    EXPECT_EQ(bone_paths(setter.bones()), expected);
    EXPECT_EQ(bone_paths(body_renderer().bones()), expected);
    EXPECT_EQ(body_renderer().root_bone(), scene().find("New"));
    EXPECT_THAT(logged(LogLevel::Error), IsEmpty());
}

TEST_F(BoneSetterTest, WithoutARootItLogsTheErrorAndLeavesTheRenderer) {
    load_body(R"({"boneNames": ["Hips"]})");
    EXPECT_THAT(logged(LogLevel::Error), ElementsAre("Root object is not set!"));
    EXPECT_EQ(bone_paths(body_renderer().bones()), std::vector<std::string>{"Old/Hips"});
    EXPECT_EQ(body_renderer().root_bone(), scene().find("Old"));
    EXPECT_THAT(scene().find("Body")->get_component<BoneSetter>()->bones(), IsEmpty());
}

TEST_F(BoneSetterTest, TheNamesReadBackFromARendererRebindItToAnotherSkeleton) {
    rig();
    GameObject& body = object("Body");
    auto& renderer = body.add_component<SkinnedMeshRenderer>();
    renderer.set_bones({scene().find("Hips")->ref(), ObjectRef(), scene().find("Leg")->ref()});
    auto& setter = body.add_component<BoneSetter>();  // no root yet: the creation hook logs
    // Called by name, as a state machine's CallMethod does.
    EXPECT_TRUE(call_method(body, "GetBoneNames").ok());
    EXPECT_EQ(setter.bone_names(), (std::vector<Text>{Text::from_utf8("Hips"), Text::none(), Text::from_utf8("Leg")}));

    GameObject& other = object("Other");
    object("Leg", &object("Hips", &other));
    setter.set_skeleton_root(other.ref());
    EXPECT_EQ(call_method(body, "SetBones").called, 1u);
    EXPECT_EQ(bone_paths(renderer.bones()), (std::vector<std::string>{"Other/Hips", "none", "Other/Hips/Leg"}));
    EXPECT_THAT(logged(LogLevel::Error), ElementsAre("Root object is not set!"));

    // Without a renderer, reading the names does nothing and binding stops with an unhandled line.
    GameObject& bare = object("Bare");
    auto& lone = bare.add_component<BoneSetter>();
    lone.set_bone_names({Text::from_utf8("Hips")});
    lone.GetBoneNames();
    EXPECT_EQ(lone.bone_names().size(), 1u);
    lone.set_skeleton_root(other.ref());
    EXPECT_THROW(lone.SetBones(), std::logic_error);
    EXPECT_EQ(bone_paths(lone.bones()), std::vector<std::string>{"Other/Hips"});
}

}  // namespace
}  // namespace korvex::test
