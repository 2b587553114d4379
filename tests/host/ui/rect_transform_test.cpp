// Interface rectangles: sizes from anchors and the parent's rectangle, setting one axis keeping
// the anchors, and the load errors of two-component vector fields and anchors.

#include <gtest/gtest.h>

#include <string>

#include "common/behaviour_world.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/ui/rect_transform.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

const Registry& ui_registry() { return host_registry(); }

TEST(RectTransformTest, SizeFollowsTheAnchorsInTheParentAndSettingAnAxisKeepsThem) {
    World world(ui_registry());
    GameObject& canvas = world.scene().create("Canvas");
    RectTransform& root = canvas.add_component<RectTransform>();
    root.sizeDelta = {800, 600};
    GameObject& panel = world.scene().create("Panel", &canvas.transform());
    RectTransform& r = panel.add_component<RectTransform>();
    r.anchorMin = {0.25f, 0.0f};
    r.anchorMax = {0.75f, 0.0f};
    r.sizeDelta = {-20, 50};
    EXPECT_EQ(root.size(), Vector2(800, 600));  // no rectangle above: the size delta
    EXPECT_EQ(r.parent_size(), Vector2(800, 600));
    EXPECT_EQ(r.size(), Vector2(380, 50));

    r.set_size_with_current_anchors(RectTransform::Axis::Horizontal, 250);
    r.set_size_with_current_anchors(RectTransform::Axis::Vertical, 75);
    EXPECT_EQ(r.size(), Vector2(250, 75));
    EXPECT_EQ(r.anchorMin, Vector2(0.25f, 0.0f));
    EXPECT_EQ(r.anchorMax, Vector2(0.75f, 0.0f));
    EXPECT_EQ(r.sizeDelta, Vector2(-150, 75));
    // The stretched axis follows the parent.
    root.sizeDelta = {1000, 600};
    EXPECT_EQ(r.size(), Vector2(350, 75));

    // The parent's rectangle is looked up again when the parent changes or gains a rectangle.
    GameObject& plain = world.scene().create("Plain");
    panel.transform().set_parent(&plain.transform(), false);
    EXPECT_EQ(r.size(), Vector2(-150, 75));
    plain.add_component<RectTransform>().sizeDelta = {400, 100};
    EXPECT_EQ(r.size(), Vector2(50, 75));
}

TEST(RectTransformTest, BadVectorsAndAnchorsAreLoadErrorsAtTheirPath) {
    struct Case {
        const char* fields;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {R"({"pivot": [1, 2, 3]})", "/objects/0/components/0/fields/pivot", "expected a two-component vector [x, y]"},
        {R"({"pivot": [1, "Infinite"]})", "/objects/0/components/0/fields/pivot/1", "\"Infinity\" or \"-Infinity\""},
        {R"({"pivot": {"var": "p"}})", "/objects/0/components/0/fields/pivot", "takes a constant"},
        {R"({"anchorMin": [-0.5, 0]})", "/objects/0/components/0/fields/anchorMin", "fractions from 0 to 1"},
        {R"({"anchorMin": [0.6, 0], "anchorMax": [0.4, 1]})", "/objects/0/components/0/fields/anchorMax",
         "at or above anchorMin"},
        {R"({"sizeDelta": [0, "Infinity"]})", "/objects/0/components/0/fields/sizeDelta", "finite"},
    };
    for (const Case& c : cases) {
        World world(ui_registry());
        const std::string scene = std::string(R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Box",
            "components": [{"class": "RectTransform", "fields": )") +
                                  c.fields + "}]}]}";
        const LoadResult r = load_scene_text(scene, "box.json", world);
        ASSERT_EQ(r.errors.size(), 1u) << c.fields;
        EXPECT_EQ(r.errors[0].path, c.path) << c.fields;
        EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos) << r.errors[0].message;
    }
}

}  // namespace
}  // namespace korvex::test
