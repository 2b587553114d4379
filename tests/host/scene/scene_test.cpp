// The scene graph as the runtime relies on it: deferred destroy and presence, active in hierarchy
// and its hooks, clone, keep-alive across unloading.

#include "host/runtime_support.h"
#include "korvex/host/actions/add_to_int.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;

/// Notes its hooks as "object:hook" in a shared list.
class Recorder final : public Component {
public:
    static constexpr std::string_view kClassName = "Recorder";
    static inline std::vector<std::string>* notes = nullptr;
    int value = 0;
    void describe(Fields& f) override { f.add("value", value); }
    void on_created() override { note("created"); }
    void on_enabled() override { note("enabled"); }
    void on_disabled() override { note("disabled"); }
    void on_destroyed() override { note("destroyed"); }

private:
    void note(const char* hook) const {
        if (notes) notes->push_back(game_object().name() + ":" + hook);
    }
};

/// Destroys its target in the per-frame hook and notes the target's presence then and in the late hook.
class Destroyer final : public Component {
public:
    static constexpr std::string_view kClassName = "Destroyer";
    ObjectRef target;
    std::vector<bool> present;
    void on_update() override {
        if (GameObject* g = target.get()) g->scene().destroy(*g);
        present.push_back(target.present());
    }
    void on_late_update() override { present.push_back(target.present()); }
};

class SceneTest : public RuntimeTest {
protected:
    SceneTest() {
        registry_.add_component<Recorder>("Test");
        Recorder::notes = &journal_;
    }
    ~SceneTest() override { Recorder::notes = nullptr; }
    Scene& scene() { return world_->scene(); }
};

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrameAndAReusedSlotDoesNotReviveAReference) {
    GameObject& doomed = scene().create("Doomed");
    GameObject& child = scene().create("Child", &doomed.transform());
    doomed.add_component<Recorder>();
    const ObjectRef doomed_ref(&doomed), child_ref(&child);
    auto& destroyer = scene().create("Destroyer").add_component<Destroyer>();
    destroyer.target = doomed_ref;

    world_->step();
    EXPECT_THAT(destroyer.present, ElementsAre(true, true));  // present for the rest of the frame
    EXPECT_FALSE(doomed_ref.present());
    EXPECT_FALSE(child_ref.present());  // children go with it
    EXPECT_EQ(scene().find("Doomed"), nullptr);
    EXPECT_THAT(journal_, ElementsAre("Doomed:created", "Doomed:enabled", "Doomed:disabled", "Doomed:destroyed"));

    // New objects take the freed slots; the old references stay none.
    GameObject& a = scene().create("A");
    GameObject& b = scene().create("B");
    EXPECT_FALSE(doomed_ref.present());
    EXPECT_FALSE(child_ref.present());
    EXPECT_FALSE(doomed_ref == ObjectRef(&a) || doomed_ref == ObjectRef(&b));
    EXPECT_EQ(ObjectRef(&a).get(), &a);
}

TEST_F(SceneTest, ActiveInHierarchyRunsEnabledAndDisabledHooks) {
    GameObject& parent = scene().create("Parent");
    GameObject& child = scene().create("Child", &parent.transform());
    GameObject& off = scene().create("Off", &child.transform());
    off.set_active(false);
    child.add_component<Recorder>();
    off.add_component<Recorder>();  // inactive: not created yet
    EXPECT_THAT(journal_, ElementsAre("Child:created", "Child:enabled"));

    journal_.clear();
    parent.set_active(false);
    EXPECT_TRUE(child.active_self());
    EXPECT_FALSE(child.active_in_hierarchy());
    parent.set_active(true);
    EXPECT_FALSE(off.active_in_hierarchy());  // its own flag still holds it
    off.set_active(true);
    EXPECT_THAT(journal_, ElementsAre("Child:disabled", "Child:enabled", "Off:created", "Off:enabled"));

    // Disabling the component alone, and moving under an inactive parent (world placement kept).
    journal_.clear();
    child.get_component<Recorder>()->set_enabled(false);
    child.get_component<Recorder>()->set_enabled(true);
    GameObject& mover = scene().create("Mover");
    mover.add_component<Recorder>();
    mover.transform().set_local_position({1, 2, 3});
    parent.transform().set_local_position({10, 0, 0});
    parent.set_active(false);
    ASSERT_TRUE(mover.transform().set_parent(&parent.transform(), true));
    EXPECT_FALSE(mover.active_in_hierarchy());
    EXPECT_EQ(mover.transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(mover.transform().local_position(), Vector3(-9, 2, 3));
    EXPECT_THAT(journal_, ElementsAre("Child:disabled", "Child:enabled", "Mover:created", "Mover:enabled", "Child:disabled",
                                      "Off:disabled", "Mover:disabled"));
}

/// Deactivates its own object when enabled, as a fade that is already over would.
class SwitchesItselfOff final : public Component {
public:
    static constexpr std::string_view kClassName = "SwitchesItselfOff";
    void on_enabled() override { game_object().set_active(false); }
};

TEST_F(SceneTest, ActivationFollowsWhatTheHooksLeaveAndReachesTheBottomOfADeepChain) {
    registry_.add_component<SwitchesItselfOff>("Test");
    GameObject& parent = scene().create("Parent");
    parent.set_active(false);
    GameObject& quitter = scene().create("Quitter", &parent.transform());
    quitter.add_component<SwitchesItselfOff>();
    GameObject& kid = scene().create("Kid", &quitter.transform());
    kid.add_component<Recorder>();
    parent.set_active(true);
    EXPECT_FALSE(quitter.active_in_hierarchy());
    EXPECT_FALSE(kid.active_in_hierarchy());  // under an object that switched itself off
    EXPECT_TRUE(journal_.empty());

    // A chain far deeper than the call stack would allow one frame per level.
    GameObject& top = scene().create("Top");
    top.set_active(false);
    GameObject* last = &top;
    for (int i = 0; i < 200000; ++i) last = &scene().create("Link", &last->transform());
    top.set_active(true);
    EXPECT_TRUE(last->active_in_hierarchy());
    top.set_active(false);
    EXPECT_FALSE(last->active_in_hierarchy());
}

TEST_F(SceneTest, CloneCopiesComponentsAndMachinesAndRebindsParameters) {
    GameObject& original = scene().create("Original");
    original.transform().set_local_position({1, 0, 0});
    original.add_component<Recorder>().value = 7;
    scene().create("Kid", &original.transform()).add_component<Recorder>().value = 8;
    StateMachine& m = machine(original, "Counter");
    Variable& count = m.add_variable(Variable("count", Kind::Int));
    count.set_value(10);
    auto& add = m.add_action<AddToInt>(m.add_state("Count"));
    add.intVariable.bind(&count);
    add.amount = IntParam(1);
    add.everyFrame = true;

    GameObject& parent = scene().create("Parent");
    parent.transform().set_local_position({0, 5, 0});
    journal_.clear();
    GameObject& copy = scene().clone(original, &parent.transform());

    EXPECT_EQ(copy.transform().position(), Vector3(1, 0, 0));  // the original's world placement
    EXPECT_EQ(copy.transform().parent(), &parent.transform());
    ASSERT_EQ(copy.transform().child_count(), 1u);
    GameObject& kid = copy.transform().child(0)->game_object();
    EXPECT_EQ(copy.get_component<Recorder>()->value, 7);
    EXPECT_EQ(kid.get_component<Recorder>()->value, 8);
    // The clone is named after the original; its descendants keep their names.
    EXPECT_EQ(copy.name(), "Original (Clone)");
    EXPECT_EQ(kid.name(), "Kid");
    EXPECT_THAT(journal_, ElementsAre("Original (Clone):created", "Original (Clone):enabled", "Kid:created", "Kid:enabled"));

    StateMachine* cm = copy.get_component<StateMachine>();
    ASSERT_NE(cm, nullptr);
    EXPECT_EQ(cm->name(), "Counter");
    const auto& copied = static_cast<const AddToInt&>(*cm->find_state("Count")->actions().at(0));
    EXPECT_EQ(copied.intVariable.variable(), cm->find_variable("count"));
    EXPECT_TRUE(copied.everyFrame);

    // Each machine counts in its own variable: enter and per-frame hook in the first frame, then one a frame.
    world_->run(2);
    EXPECT_EQ(count.get<int>(), 13);
    EXPECT_EQ(cm->find_variable("count")->get<int>(), 13);
}

TEST_F(SceneTest, KeepAliveObjectsSurviveUnloading) {
    GameObject& kept = scene().create("Kept");
    kept.set_keep_alive(true);
    GameObject& kept_child = scene().create("KeptChild", &kept.transform());
    GameObject& gone = scene().create("Gone");
    gone.add_component<Recorder>();
    // Keep-alive applies to roots: a flagged child goes with its root.
    GameObject& flagged_child = scene().create("FlaggedChild", &gone.transform());
    flagged_child.set_keep_alive(true);
    const ObjectRef refs[] = {&kept, &kept_child, &gone, &flagged_child};
    journal_.clear();

    scene().unload_all();
    EXPECT_TRUE(refs[0].present());
    EXPECT_TRUE(refs[1].present());
    EXPECT_FALSE(refs[2].present());  // at once, not at the end of the frame
    EXPECT_FALSE(refs[3].present());
    EXPECT_THAT(journal_, ElementsAre("Gone:disabled", "Gone:destroyed"));
    EXPECT_EQ(scene().object_count(), 2u);
}

}  // namespace
}  // namespace korvex::test
