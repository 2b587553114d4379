// GetNextPhysicsOverlapSphere on a real Bullet world: the cycle over a stored result with its log
// lines and event order, an empty result, the sphere's centre and layers, and objects destroyed
// after the query.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "korvex/spatial/get_next_physics_overlap_sphere.h"

#include "spatial_support.h"

namespace korvex::test {
namespace {

using Lines = std::vector<std::string>;

/// A machine whose state "Next" holds the action with a radius of 2 around "Centre" at the
/// origin; LOOP, NONE and DONE each lead to "Idle", and AGAIN (global) enters "Next" once more.
/// Each entry() is one entry of "Next", from outside the machine's hooks.
class OverlapScene : public SpatialWorld {
protected:
    GetNextPhysicsOverlapSphere& build() {
        make_world();
        GameObject& centre = object("Centre");
        StateMachine& m = machine("Looper");
        for (const char* e : {"LOOP", "NONE", "DONE", "AGAIN"}) m.declare_event(e);
        State& idle = m.add_state("Idle");
        State& next = m.add_state("Next");
        for (const char* e : {"LOOP", "NONE", "DONE"}) m.add_transition(next, e, idle);
        m.add_global_transition("AGAIN", next);
        auto& action = m.add_action<GetNextPhysicsOverlapSphere>(next);
        action.fromGameObject.object = GameObjectParam(ObjectRef(&centre));
        action.radius = FloatParam(2.0f);
        action.overlapingGameObject.bind(&variable(m, "current", ObjectRef(&centre)));
        action.loopEvent = EventParam("LOOP");
        action.noOverlapEvent = EventParam("NONE");
        action.finishedEvent = EventParam("DONE");
        machine_ = &m;
        world().step();  // starts in "Idle"
        return action;
    }
    /// Enters "Next" once; gives the object delivered (or "Centre" when none was) and the events.
    std::string entry() {
        trace_.events.clear();
        machine_->send_event("AGAIN");
        const GameObject* g = machine_->find_variable("current")->get<ObjectRef>().get();
        return g ? g->name() : "-";
    }
    /// The events of the last entry after AGAIN, without the FINISHED of the empty state "Idle".
    Lines events() const {
        Lines out;
        for (auto it = trace_.events.begin() + 1; it != trace_.events.end(); ++it)
            if (*it != "FINISHED ignored") out.push_back(*it);
        return out;
    }
    StateMachine* machine_ = nullptr;
};

TEST_F(OverlapScene, DeliversEachObjectOfOneQueryPerEntryThenFinishesAndStartsAfresh) {
    build();
    // Joining order is the order of the result: A, B, C, whatever their distance.
    box("A", {1.5f, 0, 0});
    box("B", {0, 0.5f, 0});
    box("C", {0, 0, -2});
    box("Outside", {0, 0, 5});
    struct Step {
        std::string delivered;
        Lines events;
    };
    const Step steps[] = {
        {"A", {"LOOP taken"}}, {"B", {"LOOP taken"}}, {"C", {"LOOP taken"}}, {"C", {"DONE taken"}},  // nothing new
        {"A", {"LOOP taken"}},                                                                       // a new query
    };
    for (const Step& s : steps) {
        EXPECT_EQ(entry(), s.delivered);
        EXPECT_EQ(events(), s.events);
        EXPECT_EQ(machine_->active_state()->name(), "Idle");
    }
    EXPECT_EQ(logged(LogLevel::Info),
              (Lines{"DoOverlap", "getting index0", "getting index1", "getting index2", "DoOverlap", "getting index0"}));
}

TEST_F(OverlapScene, ANewQueryOnEveryEntryWhenNothingOverlaps) {
    build();
    box("Outside", {0, 0, 5});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entry(), "Centre");  // kept
        EXPECT_EQ(events(), (Lines{"NONE taken", "NONE superseded", "DONE superseded"}));
    }
    EXPECT_EQ(logged(LogLevel::Info), (Lines{"DoOverlap", "DoOverlap"}));
}

TEST_F(OverlapScene, TheStoredResultIsDeliveredEvenWhenObjectsMoveAndDestroyedOnesAreSkipped) {
    build();
    box("A", {1, 0, 0});
    GameObject& b = box("B", {-1, 0, 0});
    GameObject& c = box("C", {0, 1, 0});
    box("D", {0, -1, 0});
    EXPECT_EQ(entry(), "A");
    c.transform().set_position({100, 0, 0});  // moved away: still delivered
    world().scene().destroy(b);
    world().step();  // the destroy is carried out at the end of the frame
    EXPECT_EQ(entry(), "C");
    EXPECT_EQ(entry(), "D");
    EXPECT_EQ(events(), (Lines{"LOOP taken"}));
    EXPECT_EQ(entry(), "D");
    EXPECT_EQ(events(), (Lines{"DONE taken"}));
    EXPECT_EQ(logged(LogLevel::Info), (Lines{"DoOverlap", "getting index0", "getting index2", "getting index3"}));
}

TEST_F(OverlapScene, TheCentreAndLayersOfTheQuery) {
    struct Case {
        const char* name;
        bool from_object;
        std::optional<Vector3> position;  ///< nullopt: fromPosition unbound
        std::vector<int> layers;
        bool invert;
        Lines found;
    };
    const Case cases[] = {
        {"around the object", true, Vector3{20, 0, 0}, {}, false, {"Origin0"}},
        {"around the position", false, Vector3{20, 0, 0}, {}, false, {"Twenty"}},
        {"unbound position: the origin", false, std::nullopt, {}, false, {"Origin0"}},
        {"layer 2 asked for", true, std::nullopt, {2}, false, {"Origin2"}},
        {"every layer but 0", true, std::nullopt, {0}, true, {"Origin2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetNextPhysicsOverlapSphere& action = build();
        box("Origin0", {0, 0, 0}, {1, 1, 1}, 0);
        box("Origin2", {0, 0.5f, 0}, {1, 1, 1}, 2);
        box("Twenty", {20, 0, 0}, {1, 1, 1}, 0);
        if (!c.from_object) action.fromGameObject.object.set_none();
        if (c.position) action.fromPosition = VectorParam(*c.position);
        for (int layer : c.layers) action.layerMask.emplace_back(layer);
        action.invertMask = BoolParam(c.invert);
        entry();
        Lines found;
        for (const ColliderRef& r : action.overlaps()) found.push_back(r.game_object()->name());
        EXPECT_EQ(found, c.found);
    }
}

}  // namespace
}  // namespace korvex::test
