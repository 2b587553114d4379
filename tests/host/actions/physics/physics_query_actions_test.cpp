// SphereCast and OverlapBox, loaded from scene text (so that the catalog's checks apply) and run
// against the real physics scene: what each shape meets at its edges, the order of the objects,
// and the errors of what cannot be queried.

#include <limits>

#include "host/actions/action_scene.h"

namespace korvex::test {
namespace {

class PhysicsQueryActions : public ActionScene {
protected:
    static constexpr const char* kVariables =
        R"({"name": "hits", "type": "game_object[]"}, {"name": "distances", "type": "float[]"},
           {"name": "points", "type": "vector[]"}, {"name": "n", "type": "int", "value": -1},
           {"name": "r", "type": "float", "value": 0.5})";
    /// The machine on "P" at the origin with one action in "Run", and `others` beside it; the
    /// action's events lead to "Yes" and "No".
    LoadResult load_with(const std::string& others, const std::string& action, const std::string& own = "") {
        const std::string states = R"({"name": "Run", "actions": [)" + action +
                                   R"(], "transitions": [{"event": "YES", "to": "Yes"}, {"event": "NO", "to": "No"}]},
            {"name": "Yes"}, {"name": "No"})";
        std::string p = machine_object(kVariables, states, R"(["YES", "NO"])");
        if (!own.empty()) p.insert(p.size() - 1, R"(, "components": [)" + own + "]");
        return load_objects(p + (others.empty() ? "" : ", " + others));
    }
    static std::string object(const std::string& name, const std::string& position, const std::string& components,
                              int layer = 0) {
        return R"({"name": ")" + name + R"(", "layer": )" + std::to_string(layer) + R"(, "transform": {"position": )" +
               position + R"(}, "components": [)" + components + "]}";
    }
    static constexpr const char* kBox = R"({"class": "BoxCollider"})";
    static constexpr const char* kBall = R"({"class": "SphereCollider"})";
};

TEST_F(PhysicsQueryActions, SphereCastListsWhatItMeetsNearestFirst) {
    // Along +z from the origin with radius 0.5: each shape's first touch, a grazing one included;
    // "B" and "A" are met at one distance and come by path; "Double" has two colliders.
    const std::string others =
        object("Ghost", "[0, 0, 1.5]", kBox, 2) + ", " + object("Near", "[0, 0, 3]", kBox) + ", " +
        object("Pill", "[0, 0, 5]", R"({"class": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}})") + ", " +
        object("Apart", "[1.001, 0, 4]", kBox) + ", " + object("B", "[1, 0, 7]", kBox) + ", " +
        object("A", "[-1, 0, 7]", kBox) + ", " + object("Double", "[0, 0, 9]", std::string(kBox) + ", " + kBall) + ", " +
        object("Beyond", "[0, 0, 12]", kBall);
    ASSERT_TRUE(load_with(others, R"({"class": "SphereCast", "params": {"fromPosition": [0, 0, 0],
        "radius": {"var": "r"}, "storeObjects": {"var": "hits"}, "storeDistances": {"var": "distances"},
        "storeCount": {"var": "n"}, "foundEvent": "YES", "nothingFoundEvent": "NO"}})")
                    .ok());
    world_->step();
    EXPECT_EQ(value("hits"), R"(["Near","Pill","A","B","Double"])");
    EXPECT_EQ(value("distances"), "[2.0,4.0,6.5,6.5,8.0]");
    EXPECT_EQ(value("n"), "5");
    EXPECT_EQ(state(), "Yes");
}

TEST_F(PhysicsQueryActions, SphereCastFromInsideAndWithoutLength) {
    struct Case {
        const char* name;
        std::string params;
        const char* hits;
        const char* points;   // nullptr: distances instead
        float near_turn = 0;  // degrees about y
        const char* distances = nullptr;
    } cases[] = {
        {"its own collider is left out", R"("fromGameObject": "owner")", R"(["Near"])", "[[0.0,0.0,2.5]]"},
        {"or met at 0, where it starts", R"("fromGameObject": "owner", "ignoreFromObject": false)", R"(["P","Near"])",
         "[[0.0,0.0,0.0],[0.0,0.0,2.5]]"},
        {"no length: what it overlaps where it starts", R"("fromPosition": [0, 0, 2.2], "distance": 0)", R"(["Near"])",
         "[[0.0,0.0,2.2]]"},
        {"a zero direction, likewise", R"("fromPosition": [0, 0, 1.5], "direction": [0, 0, 0])", "[]", "[]"},
        {"radius 0 is a ray", R"("fromPosition": [0.5, 0.5, 0], "radius": 0)", R"(["Near"])", "[[0.5,0.5,2.5]]"},
        {"along its own axes", R"("fromGameObject": "owner", "space": "self", "direction": [0, 0, 1])", "[]", "[]"},
        // Turned 45 degrees, Near's upright edge points at the origin from 3 - 0.7071.
        {"a turned box's edge", R"("fromGameObject": "owner", "storeDistances": {"var": "distances"})", R"(["Near"])",
         nullptr, 45, "[1.7928932]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // P (a sphere collider of radius 0.5 at the origin) faces away from Near.
        ASSERT_TRUE(load_with(object("Near", "[0, 0, 3]", kBox),
                              R"({"class": "SphereCast", "params": {)" + c.params +
                                  R"(, "storeObjects": {"var": "hits"}, "storePoints": {"var": "points"}}})",
                              kBall)
                        .ok());
        world_->scene().find("P")->transform().set_local_euler_angles({0, 180, 0});
        world_->scene().find("Near")->transform().set_local_euler_angles({0, c.near_turn, 0});
        world_->step();
        EXPECT_EQ(value("hits"), c.hits);
        if (c.points) {
            EXPECT_EQ(value("points"), c.points);
        }
        if (c.distances) {
            EXPECT_EQ(value("distances"), c.distances);
        }
    }
}

TEST_F(PhysicsQueryActions, OverlapBoxTurnedAndByPath) {
    // A cube of edge 2 at the origin turned 45 degrees about y reaches 1.4142 along x: "Corner"
    // (its face at 1.4) only when turned, "Out" (at 1.42) never; a sphere off its edge; a capsule
    // standing on its top face.
    const std::string others =
        object("Pole", "[0, 2, 0]", R"({"class": "CapsuleCollider", "fields": {"radius": 0.5, "height": 2}})") + ", " +
        object("Corner", "[1.9, 0, 0]", kBox) + ", " + object("Out", "[-1.92, 0, 0]", kBox) + ", " +
        object("Ball", "[0, 0, 1.5]", kBall) + ", " + object("Hidden", "[0, 0, 0]", kBox, 2);
    struct Case {
        const char* name;
        const char* params;
        const char* hits;
        const char* state;
    } cases[] = {
        {"turned", R"("rotation": [0, 45, 0])", R"(["Ball","Corner","Pole"])", "Yes"},
        {"turned by its object", R"("fromGameObject": "owner", "space": "self")", R"(["Ball","Corner","Pole"])", "Yes"},
        {"along the scene's axes", R"("fromGameObject": "owner")", R"(["Ball","Pole"])", "Yes"},
        {"on the layers asked for", R"("layerMask": [2])", R"(["Hidden"])", "Yes"},
        {"no size at all, inside a collider", R"("size": [0, 0, 0], "layerMask": [2], "invertMask": true)", "[]", "No"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load_with(others, std::string(R"({"class": "OverlapBox", "params": {"size": [2, 2, 2], )") + c.params +
                                          R"(, "storeObjects": {"var": "hits"}, "storeCount": {"var": "n"},
                                  "foundEvent": "YES", "nothingFoundEvent": "NO"}})")
                        .ok());
        world_->scene().find("P")->transform().set_local_euler_angles({0, 45, 0});
        world_->step();
        EXPECT_EQ(value("hits"), c.hits);
        EXPECT_EQ(state(), c.state);
    }
}

TEST_F(PhysicsQueryActions, WhatCannotBeQueriedIsRefused) {
    struct Case {
        const char* name;
        const char* action;
        const char* error;
    } cases[] = {
        {"a negative radius", R"({"class": "SphereCast", "params": {"radius": -1, "storeObjects": {"var": "hits"}}})",
         "radius"},
        {"a negative distance", R"({"class": "SphereCast", "params": {"distance": -0.5, "storeObjects": {"var": "hits"}}})",
         "distance"},
        {"an array of another kind", R"({"class": "OverlapBox", "params": {"storeObjects": {"var": "distances"}}})",
         "storeObjects"},
        {"no array", R"({"class": "OverlapBox", "params": {}})", "storeObjects"},
        {"a negative edge", R"({"class": "OverlapBox", "params": {"size": [1, -1, 1], "storeObjects": {"var": "hits"}}})",
         "every edge length must be 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult r = load_with("", c.action);
        ASSERT_FALSE(r.ok());
        EXPECT_THAT(first_error(r), testing::HasSubstr(c.error));
    }
    // A radius that turns NaN while running: the results stay, one error line for the entry.
    ASSERT_TRUE(load_with(object("Near", "[0, 0, 3]", kBox),
                          R"({"class": "SphereCast", "params": {"radius": {"var": "r"}, "fromPosition": [0, 0, 0],
                              "storeObjects": {"var": "hits"}, "storeCount": {"var": "n"}, "everyFrame": true}})")
                    .ok());
    world_->step();
    EXPECT_EQ(value("hits"), R"(["Near"])");
    m().find_variable("r")->get<float>() = std::numeric_limits<float>::quiet_NaN();
    world_->run(3);
    EXPECT_EQ(value("hits"), R"(["Near"])");
    EXPECT_EQ(value("n"), "1");
    EXPECT_THAT(log_text(), testing::HasSubstr("the radius is below 0 or not a number: nothing cast"));
    EXPECT_EQ(log_->lines.size(), 1u) << log_text();
}

}  // namespace
}  // namespace korvex::test
