// GetLastContact: what a machine reads of the contact events it received, loaded from scene text.

#include "host/actions/action_scene.h"

namespace korvex::test {
namespace {

class GetLastContactTest : public ActionScene {
protected:
    /// A floor, and a ball just above it whose machine reads the last contact on entering "Read":
    /// at once ("Read" is the start state) and again on COLLISION ENTER.
    LoadResult load_ball(const std::string& params) {
        return load_objects(R"({"name": "Floor", "transform": {"position": [0, -0.5, 0]},
                "components": [{"class": "BoxCollider", "fields": {"size": [10, 1, 10]}}]},
            {"name": "P", "transform": {"position": [0, 0.6, 0]},
             "components": [{"class": "SphereCollider"}, {"class": "RigidBody"}],
             "machines": [{"name": "M", "events": ["NONE"], "variables": [
                {"name": "other", "type": "game_object"}, {"name": "point", "type": "vector"},
                {"name": "normal", "type": "vector"}, {"name": "trigger", "type": "bool", "value": true},
                {"name": "touching", "type": "bool"}, {"name": "none", "type": "int"}],
              "states": [
                {"name": "Read", "actions": [{"class": "GetLastContact", "params": )" +
                                params + R"(}],
                 "transitions": [{"event": "NONE", "to": "Wait"}, {"event": "COLLISION ENTER", "to": "Read"}]},
                {"name": "Wait", "actions": [{"class": "AddToInt", "params": {"intVariable": {"var": "none"}, "amount": 1}}],
                 "transitions": [{"event": "COLLISION ENTER", "to": "Read"}]}]}]})",
                            R"({"delta_time": 0.02, "fixed_delta_time": 0.02})");
    }
};

TEST_F(GetLastContactTest, ReadsTheOtherObjectPointAndNormalOfTheLastContact) {
    const LoadResult r = load_ball(R"({"storeGameObject": {"var": "other"}, "storePoint": {"var": "point"},
        "storeNormal": {"var": "normal"}, "storeTrigger": {"var": "trigger"}, "storeTouching": {"var": "touching"},
        "noContactEvent": "NONE"})");
    ASSERT_TRUE(r.ok()) << first_error(r);
    // Before any contact: nothing stored, noContactEvent.
    world_->step();
    EXPECT_EQ(state(), "Wait");
    EXPECT_EQ(value("other"), "null");
    EXPECT_EQ(value("none"), "1");
    world_->run(30);
    EXPECT_EQ(state(), "Read");
    EXPECT_EQ(value("other"), "\"Floor\"");
    EXPECT_EQ(value("trigger"), "false");
    EXPECT_EQ(value("touching"), "true");
    const Vector3 point = m().find_variable("point")->get<Vector3>();
    const Vector3 normal = m().find_variable("normal")->get<Vector3>();
    EXPECT_NEAR(point.y, 0.0f, 0.02f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
}

TEST_F(GetLastContactTest, AnActionThatStoresNothingIsRefusedAtLoad) {
    const LoadResult r = load_ball(R"({"noContactEvent": "NONE"})");
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(first_error(r), testing::HasSubstr("storeGameObject"));
    EXPECT_THAT(first_error(r), testing::HasSubstr("stores nothing"));
}

}  // namespace
}  // namespace korvex::test
