// DrawCurve on a real scene: the curve points, the reset values, point counts at the edges, what a
// per-frame draw picks up, one line object however often the state is entered, and the line's
// material.

#include <gmock/gmock.h>

#include "korvex/effects/draw_curve.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/render/line_renderer.h"
#include "korvex/host/scene_file/scene_loader.h"

#include "effects_world.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Runs the DrawCurve action inside a live world and checks the line renderer it leaves behind. The
// tests share one flow: curve() sets up an action with three placed objects, a test changes
// parameters or binds variables, and a world step then lets the state machine enter the state and
// draw. Results are read through line_of, or by counting scene objects named "FSM draw line".
// Parameters must be set before the first step, because entry already uses them. The last test
// builds the same action from scene text and reads the line from the JSON dump.
class DrawCurveTest : public EffectsWorld {
protected:
    /// A curve from P0 (0, 0, 0) over the control point (0, 2, 0) to P2 (2, 0, 0).
    DrawCurve& curve() {
        // Only the three points are set here, so whatever a test does not override keeps its reset
        // value.
        auto& a = action<DrawCurve>();
        a.start = GameObjectParam(point("P0", {0, 0, 0}).ref());
        a.middle = GameObjectParam(point("P1", {0, 2, 0}).ref());
        a.end = GameObjectParam(point("P2", {2, 0, 0}).ref());
        return a;
    }
    GameObject& point(const std::string& name, Vector3 at) {
        GameObject& g = object(name);
        g.transform().set_position(at);
        return g;
    }
    // Call this only after a step has entered the state, since the line object is made on entry. A
    // re-entry replaces that object, so fetch the renderer again afterwards.
    static LineRenderer& line_of(const DrawCurve& a) {
        EXPECT_TRUE(a.line_object());
        return *a.line_object()->get_component<LineRenderer>();
    }
};

TEST_F(DrawCurveTest, TheResetValuesDrawTenPointsFromTransparentBlackToWhite) {
    DrawCurve& a = curve();
    world().step();

    ASSERT_EQ(named("FSM draw line").size(), 1u);
    const LineRenderer& line = line_of(a);
    EXPECT_EQ(line.position_count(), 10);
    EXPECT_EQ(line.position(0), Vector3(0, 0, 0));
    // Ten points make the last index 9, so t = 9 / 9 = 1 and the curve ends exactly on P2.
    EXPECT_EQ(line.position(9), Vector3(2, 0, 0));
    EXPECT_EQ(line.start_color(), Color(0, 0, 0, 0));
    EXPECT_EQ(line.end_color(), Color(1, 1, 1, 1));
    EXPECT_EQ(line.start_width(), 0.0f);
    EXPECT_EQ(line.end_width(), 1.0f);
    EXPECT_TRUE(line.use_world_space());
    // No material given: the scene's stock material for the additive particle shader.
    ASSERT_TRUE(line.shared_material());
    EXPECT_EQ(line.shared_material()->shader, "Particles/Additive");
    EXPECT_EQ(line.shared_material()->name, "Particles/Additive");
    EXPECT_EQ(scene().find_asset("Particles/Additive"), line.shared_material());
    // With everyFrame off, the action draws once on entry and is finished in the same step.
    EXPECT_TRUE(a.finished());
    EXPECT_FALSE(a.destroyOnExit);
}

TEST_F(DrawCurveTest, PointCountsAtTheEdges) {
    struct Case {
        int points;
        std::vector<Vector3> line;
    };
    const Case cases[] = {
        {3, {{0, 0, 0}, {0.5f, 1, 0}, {2, 0, 0}}},
        {2, {{0, 0, 0}, {2, 0, 0}}},  // the straight segment: the control point has no weight
        {1, {{0, 0, 0}}},             // 0 / 0 is taken as t = 0: the start
        {0, {{0, 0, 0}, {0, 0, 1}}},  // a new line's two positions, not written
        {-4, {{0, 0, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        // Each case needs a new world: the rows for 0 and -4 expect the positions a fresh line
        // starts with, which an earlier case's line would no longer hold.
        make_world();
        DrawCurve& a = curve();
        a.numberOfPoints = IntParam(c.points);
        world().step();
        EXPECT_EQ(line_of(a).positions(), c.line);
    }
}

TEST_F(DrawCurveTest, EveryFrameRedrawsWithTheVariablesButKeepsTheFirstMaterial) {
    DrawCurve& a = curve();
    a.everyFrame = true;
    auto red = std::make_shared<Material>("Red");
    auto blue = std::make_shared<Material>("Blue");
    // The in_place_type tag names MaterialRef as the held alternative outright instead of leaving
    // the choice to a conversion from the shared pointer.
    Variable& material = variable("material", Scalar(std::in_place_type<MaterialRef>, red));
    Variable& colour = variable("colour", Scalar(Color(1, 0, 0, 1)));
    Variable& width = variable("width", Scalar(2.0f));
    Variable& count = variable("count", Scalar(5));
    a.material.bind(&material);
    a.endColour.bind(&colour);
    a.startWidth.bind(&width);
    a.numberOfPoints.bind(&count);
    world().step();
    LineRenderer& line = line_of(a);
    EXPECT_EQ(line.shared_material(), red);
    EXPECT_EQ(line.position_count(), 5);

    // Everything changes between two steps without leaving the state, so any difference seen below
    // comes from the per-frame draw and not from a new entry.
    scene().find("P2")->transform().set_position({4, 0, 0});
    colour.set_value(Scalar(Color(0, 1, 0, 1)));
    width.set_value(Scalar(0.25f));
    count.set_value(Scalar(3));
    material.set_value(Scalar(std::in_place_type<MaterialRef>, blue));
    world().step();

    EXPECT_EQ(&line_of(a), &line);  // the same line, redrawn
    // The count fell from 5 to 3, so the surplus positions must go too. With P2 now at x = 4, the
    // middle point is x = 0.25 * 4 = 1 and y = 0.5 * 2 = 1.
    EXPECT_EQ(line.positions(), (std::vector<Vector3>{{0, 0, 0}, {1, 1, 0}, {4, 0, 0}}));
    EXPECT_EQ(line.end_color(), Color(0, 1, 0, 1));
    EXPECT_EQ(line.start_width(), 0.25f);
    // The material is applied on entry only, so rebinding the variable to blue has no effect while
    // the state stays active.
    EXPECT_EQ(line.shared_material(), red);
    // A per-frame action stays unfinished for as long as its state is active.
    EXPECT_FALSE(a.finished());
}

TEST_F(DrawCurveTest, EachEntryReplacesTheLineAndDestroyOnExitRemovesIt) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        make_world();
        DrawCurve& a = curve();
        a.destroyOnExit = destroy;
        world().step();
        // An ObjectRef is kept rather than a pointer, because the object is destroyed by the
        // re-entries and the test later asks whether it is still present.
        const ObjectRef first = a.line_object()->ref();
        machine().send_event("AGAIN");
        world().step();
        machine().send_event("AGAIN");
        world().step();
        EXPECT_EQ(named("FSM draw line").size(), 1u);
        EXPECT_NE(a.line_object(), nullptr);
        EXPECT_FALSE(first.present());

        machine().send_event("LEAVE");
        world().step();
        // Leaving removes the line only when destroyOnExit is set; otherwise it outlives the state
        // until the next entry replaces it.
        EXPECT_EQ(named("FSM draw line").size(), destroy ? 0u : 1u);
        // Entering again after a destroy on exit finds the old line gone and makes a new one.
        machine().send_event("AGAIN");
        world().step();
        EXPECT_EQ(named("FSM draw line").size(), 1u);
    }
    EXPECT_THAT(logged(LogLevel::Exception), IsEmpty());
}

// The expected values pin the order on entry: the line is made, colours and count are set, and
// only then are the points read, where the missing end fails.
TEST_F(DrawCurveTest, AnEndWithoutAnObjectStopsTheHookAfterTheColours) {
    DrawCurve& a = curve();
    a.end.set_none();
    a.startColour = ColorParam(Color(1, 0, 1, 1));
    world().step();
    // The second step shows that the failure is not repeated: one exception is logged in total,
    // and the action stays unfinished.
    world().step();
    EXPECT_EQ(line_of(a).start_color(), Color(1, 0, 1, 1));
    // The count was set (the new line's second position kept), no point written.
    std::vector<Vector3> unwritten(10);
    // A new line starts with positions (0, 0, 0) and (0, 0, 1). Growing it to ten keeps both and
    // fills the rest with zeros.
    unwritten[1] = {0, 0, 1};
    EXPECT_EQ(line_of(a).positions(), unwritten);
    EXPECT_FALSE(a.finished());
    EXPECT_THAT(logged(LogLevel::Exception), ElementsAre(testing::HasSubstr("\"end\" holds no object")));
}

TEST(DrawCurveScene, AScenePlaysTheCurveIntoTheDump) {
    World world(effects_registry());
    const LoadResult r = load_scene_text(R"({"format": "korvex-scene", "version": 1,
      "objects": [
        {"name": "A", "transform": {"position": [0, 0, 0]}},
        {"name": "B", "transform": {"position": [1, 2, 0]}},
        {"name": "C", "transform": {"position": [2, 0, 0]}},
        {"name": "Drawer", "machines": [{"name": "Main",
          "states": [{"name": "Draw", "actions": [{"class": "DrawCurve",
            "params": {"start": "A", "middle": "B", "end": "C", "numberOfPoints": 5,
                       "startColour": [1, 0, 0, 1], "endWidth": 0.5, "everyFrame": true}}]}]}]}]})",
                                         "curve.json", world);
    for (const auto& e : r.errors) ADD_FAILURE() << e.to_string();
    world.step();
    world.step();

    const auto dump = world_json(world);
    const auto& objects = dump["objects"];
    const auto line =
        std::find_if(objects.begin(), objects.end(), [](const auto& o) { return o["name"] == "FSM draw line"; });
    ASSERT_NE(line, objects.end());
    const auto& fields = (*line)["components"][0]["fields"];
    EXPECT_EQ((*line)["components"][0]["class"], "LineRenderer");
    EXPECT_EQ(fields["materials"], nlohmann::ordered_json::parse(R"(["Particles/Additive"])"));
    EXPECT_EQ(fields["positions"],
              nlohmann::ordered_json::parse(
                  "[[0.0, 0.0, 0.0], [0.5, 0.75, 0.0], [1.0, 1.0, 0.0], [1.5, 0.75, 0.0], [2.0, 0.0, 0.0]]"));
    EXPECT_EQ(fields["startColor"], nlohmann::ordered_json::parse("[1.0, 0.0, 0.0, 1.0]"));
    EXPECT_EQ(fields["endWidth"], 0.5);
    EXPECT_EQ(dump["materials"][0]["shader"], "Particles/Additive");
}

}  // namespace
}  // namespace korvex::test
