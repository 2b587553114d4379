// Contact events on a real Bullet world, loaded from scene text: what each machine receives frame by
// frame as bodies meet solid colliders and triggers, part, and are destroyed in contact.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvex/host/physics/rigid_body.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The contact events machines receive, as "frame Object.Machine EVENT other".
class ContactTrace final : public TraceSink {
public:
    void record(const TraceRecord& r) override {
        if (r.type != TraceRecord::Type::Event || !r.has_other || r.event == kFinishedEvent) return;
        lines.push_back(std::to_string(r.frame) + " " + std::string(r.object) + "." + std::string(r.machine) + " " +
                        std::string(r.event) + " " + (r.other.empty() ? std::string("none") : std::string(r.other)));
    }
    std::vector<std::string> lines;
};

/// A machine that only listens: every event it receives is traced as "ignored".
std::string listener(const std::string& name = "M") {
    return R"({"name": ")" + name + R"(", "states": [{"name": "Listen"}]})";
}

class ContactEvents : public testing::Test {
protected:
    ContactEvents() { register_host(registry_); }

    /// Loads the objects (a JSON array's inside), fixed step 0.02 s, one fixed step per frame.
    void load(const std::string& objects) {
        world_ = std::make_unique<World>(registry_);
        const std::string scene =
            R"({"format": "korvex-scene", "version": 1, "settings": {"delta_time": 0.02, "fixed_delta_time": 0.02},
                "objects": [)" +
            objects + "]}";
        const LoadResult loaded = load_scene_text(scene, "contacts.json", *world_);
        ASSERT_TRUE(loaded.ok()) << loaded.errors.front().to_string();
        ASSERT_THAT(loaded.warnings, IsEmpty());
        world_->set_trace(&trace_);
    }
    /// The contact lines of frames [from, to).
    std::vector<std::string> run(std::uint64_t frames) {
        trace_.lines.clear();
        world_->run(frames);
        return trace_.lines;
    }
    GameObject& find(const std::string& name) { return *world_->scene().find(name); }

    Registry registry_;
    std::unique_ptr<World> world_;
    ContactTrace trace_;
};

// A floor, a ball held above it, and a thin trigger between them; the ball joins last.
const std::string kFloor = R"({"name": "Floor", "transform": {"position": [0, -0.5, 0]},
    "components": [{"class": "BoxCollider", "fields": {"size": [10, 1, 10]}}], "machines": [)" +
                           listener() + "]}";
const std::string kZone = R"({"name": "Zone", "transform": {"position": [0, 1.5, 0]},
    "components": [{"class": "BoxCollider", "fields": {"trigger": true, "size": [2, 0.2, 2]}}], "machines": [)" +
                          listener() + "]}";
const std::string kBall = R"({"name": "Ball", "transform": {"position": [0, 2.2, 0]},
    "components": [{"class": "SphereCollider"}, {"class": "RigidBody"}], "machines": [)" +
                          listener("A") + ", " + listener("B") + "]}";

TEST_F(ContactEvents, EnterOnceSilentWhileTouchingExitOnSeparationToBothObjectsMachines) {
    load(kFloor + ", " + kZone + ", " + kBall);
    // The ball falls through the trigger and lands; each pair's two objects hear it in the step it
    // happens, the object whose collider joined first first, and every machine of an object.
    const std::vector<std::string> fall = run(60);
    ASSERT_EQ(fall.size(), 9u) << testing::PrintToString(fall);
    const std::string enter = fall[0].substr(0, fall[0].find(' '));
    EXPECT_THAT(std::vector<std::string>(fall.begin(), fall.begin() + 3),
                ElementsAre(enter + " Zone.M TRIGGER ENTER Ball", enter + " Ball.A TRIGGER ENTER Zone",
                            enter + " Ball.B TRIGGER ENTER Zone"));
    for (std::size_t i = 3; i < 6; ++i) EXPECT_NE(fall[i].find("TRIGGER EXIT"), std::string::npos) << fall[i];
    for (std::size_t i = 6; i < 9; ++i) EXPECT_NE(fall[i].find("COLLISION ENTER"), std::string::npos) << fall[i];
    EXPECT_NE(fall[6].find("Floor.M COLLISION ENTER Ball"), std::string::npos) << fall[6];
    EXPECT_NE(fall[7].find("Ball.A COLLISION ENTER Floor"), std::string::npos) << fall[7];
    // Then it rests: nothing while it lies there.
    EXPECT_THAT(run(200), IsEmpty());

    // The last contact: the floor, under the ball, the normal pointing up towards the ball.
    const StateMachine& a = *find("Ball").get_components<StateMachine>().at(0);
    EXPECT_EQ(a.last_contact().event, kCollisionEnterEvent);
    EXPECT_EQ(a.last_contact().other.get(), &find("Floor"));
    EXPECT_NEAR(a.last_contact().point.y, 0.0f, 0.02f);
    EXPECT_NEAR(a.last_contact().normal.y, 1.0f, 1e-4f);
    const StateMachine& floor = *find("Floor").get_components<StateMachine>().at(0);
    EXPECT_NEAR(floor.last_contact().normal.y, -1.0f, 1e-4f);

    // Thrown up, it parts from the floor and passes the trigger again.
    find("Ball").get_component<RigidBody>()->set_velocity({0, 8, 0});
    const std::vector<std::string> up = run(20);
    ASSERT_GE(up.size(), 6u) << testing::PrintToString(up);
    EXPECT_NE(up[0].find("Floor.M COLLISION EXIT Ball"), std::string::npos) << up[0];
    EXPECT_NE(up[1].find("Ball.A COLLISION EXIT Floor"), std::string::npos) << up[1];
    EXPECT_NE(up[3].find("Zone.M TRIGGER ENTER Ball"), std::string::npos) << up[3];
}

TEST_F(ContactEvents, TheEventsDataIsTheOtherObjectAndTheContactPoint) {
    // A machine that takes COLLISION ENTER without declaring it (a runtime event, like FINISHED).
    load(kFloor + R"(, {"name": "Ball", "transform": {"position": [0, 0.6, 0]},
        "components": [{"class": "SphereCollider"}, {"class": "RigidBody"}],
        "machines": [{"name": "M", "states": [{"name": "Air", "transitions": [{"event": "COLLISION ENTER", "to": "Down"}]},
                                             {"name": "Down"}]}]})");
    run(30);
    const StateMachine& m = *find("Ball").get_components<StateMachine>().at(0);
    ASSERT_EQ(m.active_state()->name(), "Down");
    EXPECT_EQ(m.event_object().get(), &find("Floor"));
    EXPECT_NEAR(m.event_data().y, 0.0f, 0.02f);
    // The shared slots are the world's again once the contact was delivered.
    EXPECT_EQ(world_->event_object(), ObjectRef());
}

TEST_F(ContactEvents, PairsThatNeverCount) {
    // A static trigger overlapping a static box: neither moves, so nothing is reported. A body
    // carrying a trigger of its own, held in the air: its trigger overlaps its body, which is no
    // pair either.
    load(kFloor + R"(, {"name": "Pad", "transform": {"position": [0, 0, 0]},
        "components": [{"class": "BoxCollider", "fields": {"trigger": true}}], "machines": [)" +
         listener() + R"(]}, {"name": "Carrier", "transform": {"position": [0, 5, 0]},
        "components": [{"class": "BoxCollider"}, {"class": "SphereCollider", "fields": {"trigger": true, "radius": 2}},
                       {"class": "RigidBody", "fields": {"gravity": false}}], "machines": [)" +
         listener() + "]}");
    EXPECT_THAT(run(10), IsEmpty());
}

TEST_F(ContactEvents, DestroyedInContact) {
    // The floor goes at the end of frame 200 while the ball rests on it: the ball hears the exit in
    // the next step, with none for the other object.
    load(kFloor + ", " + kBall);
    run(200);
    world_->scene().destroy(find("Floor"));
    EXPECT_THAT(run(2), ElementsAre("201 Ball.A COLLISION EXIT none", "201 Ball.B COLLISION EXIT none"));
    const StateMachine& a = *find("Ball").get_components<StateMachine>().at(0);
    EXPECT_EQ(a.last_contact().event, kCollisionExitEvent);
    EXPECT_FALSE(a.last_contact().other.present());
}

TEST_F(ContactEvents, AMachineDestroysItsOwnObjectFromItsHandler) {
    // The ball destroys itself when it lands; the frame finishes, the floor hears the exit next.
    load(kFloor + R"(, {"name": "Ball", "transform": {"position": [0, 0.6, 0]},
        "components": [{"class": "SphereCollider"}, {"class": "RigidBody"}],
        "machines": [{"name": "M", "states": [
            {"name": "Air", "transitions": [{"event": "COLLISION ENTER", "to": "Gone"}]},
            {"name": "Gone", "actions": [{"class": "DestroyObject", "params": {"gameObject": "owner"}}]}]}]})");
    const std::vector<std::string> lines = run(30);
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("Floor.M COLLISION ENTER Ball"), std::string::npos);
    EXPECT_NE(lines[1].find("Ball.M COLLISION ENTER Floor"), std::string::npos);
    EXPECT_NE(lines[2].find("Floor.M COLLISION EXIT none"), std::string::npos);
    EXPECT_EQ(world_->scene().find("Ball"), nullptr);
}

TEST(ContactEventNames, AreKnownToTheLoaderWithoutBeingDeclared) {
    Registry registry;
    register_host(registry);
    World world(registry);
    const auto load = [&](const std::string& event) {
        return load_scene_text(R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "P", "machines": [
            {"name": "M", "states": [{"name": "A", "transitions": [{"event": ")" +
                                   event + R"(", "to": "B"}]}, {"name": "B"}]}]}]})",
                               "names.json", world);
    };
    for (std::string_view event : kContactEvents) {
        const LoadResult r = load(std::string(event));
        EXPECT_TRUE(r.ok()) << event;
        EXPECT_THAT(r.warnings, IsEmpty()) << event;
    }
    const LoadResult typo = load("TRIGGER ENTRE");
    ASSERT_FALSE(typo.ok());
    EXPECT_NE(typo.errors.front().to_string().find("did you mean \"TRIGGER ENTER\""), std::string::npos)
        << typo.errors.front().to_string();
}

}  // namespace
}  // namespace korvex::test
