// ActivateChildren and DeactivateGameObjectsInArray on a real scene graph: the depth rule, the
// switch back on exit, and the array elements that are skipped.

#include <gmock/gmock.h>

#include "korvex/hierarchy/activate_children.h"
#include "korvex/hierarchy/deactivate_game_objects_in_array.h"

#include "hierarchy_support.h"

namespace korvex::test {
namespace {

using testing::ElementsAre;

class ActivateChildrenTest : public HierarchyWorld {
protected:
    /// P with child A, grandchild B under A and great-grandchild C under B, all inactive.
    void build_chain() {
        p_ = &object("P", nullptr, false);
        a_ = &object("A", p_, false);
        b_ = &object("B", a_, false);
        c_ = &object("C", b_, false);
    }
    /// Own active flags of P, A, B, C as "PABC" with '1' or '0'.
    std::string flags() const {
        std::string s;
        for (const GameObject* g : {p_, a_, b_, c_}) s += g->active_self() ? '1' : '0';
        return s;
    }
    ActivateChildren& activate(bool on, int depth, bool reset_on_exit = false) {
        auto& a = action<ActivateChildren>();
        a.gameObject.mode = OwnerParam::Mode::Specified;
        a.gameObject.object = GameObjectParam(ObjectRef(p_));
        a.activate = BoolParam(on);
        a.recursiveDepth = IntParam(depth);
        a.resetOnExit = reset_on_exit;
        return a;
    }
    GameObject *p_ = nullptr, *a_ = nullptr, *b_ = nullptr, *c_ = nullptr;
};

TEST_F(ActivateChildrenTest, SwitchesChildrenDownToTheDepthAndNeverTheParent) {
    struct Case {
        int depth;
        const char* flags;  ///< P, A, B, C after entry
    };
    const Case cases[] = {{0, "0100"}, {1, "0110"}, {2, "0111"}, {-1, "0111"}, {-7, "0111"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        make_world();
        build_chain();
        ActivateChildren& a = activate(true, c.depth);
        world().step();
        EXPECT_EQ(flags(), c.flags);
        EXPECT_TRUE(a.finished());
    }
}

TEST_F(ActivateChildrenTest, DescendsThroughObjectsItJustDeactivated) {
    build_chain();
    for (GameObject* g : {p_, a_, b_, c_}) g->set_active(true);
    activate(false, -1);
    world().step();
    EXPECT_EQ(flags(), "1000");
}

TEST_F(ActivateChildrenTest, ResetOnExitSwitchesTheSameChildrenTheOtherWay) {
    struct Case {
        const char* name;
        bool activate;
        int depth;
        bool reset_on_exit;
        const char* before;  ///< flags before entry (P, A, B, C)
        const char* entered;
        const char* left;
    };
    const Case cases[] = {
        // Children active before the entry are deactivated too: the exit sets, it does not restore.
        {"activate, depth 0", true, 0, true, "0001", "0101", "0001"},
        {"deactivate, depth 0", false, 0, true, "0111", "0011", "0111"},
        {"deactivate, all", false, -1, true, "0111", "0000", "0111"},
        {"no reset", true, 0, false, "0000", "0100", "0100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_world();
        build_chain();
        GameObject* objects[] = {p_, a_, b_, c_};
        for (int i = 0; i < 4; ++i) objects[i]->set_active(c.before[i] == '1');
        activate(c.activate, c.depth, c.reset_on_exit);
        world().step();
        EXPECT_EQ(flags(), c.entered);
        leave();
        EXPECT_EQ(flags(), c.left);
    }
}

TEST_F(ActivateChildrenTest, ExitReadsActivateAndDepthAnewAndUsesTheParentOfTheEntry) {
    build_chain();
    GameObject& other = object("Other");
    GameObject& other_child = object("OtherChild", &other, false);
    ActivateChildren& a = activate(true, 0, true);
    world().step();
    EXPECT_EQ(flags(), "0100");
    // Changed while the state is active: the exit deactivates (not activate) to depth 1, under P.
    a.activate = BoolParam(false);
    a.recursiveDepth = IntParam(1);
    a.gameObject.object = GameObjectParam(ObjectRef(&other));
    b_->set_active(true);
    c_->set_active(true);
    leave();
    EXPECT_EQ(flags(), "0111");  // the negation of false, down to B; C was already active
    EXPECT_FALSE(other_child.active_self());
}

TEST_F(ActivateChildrenTest, AbsentOrChildlessParentDoesNothingAndStillFinishes) {
    struct Case {
        const char* name;
        enum { None, Childless, Destroyed } parent;
    };
    for (const Case& c :
         {Case{"none", Case::None}, Case{"childless", Case::Childless}, Case{"destroyed before exit", Case::Destroyed}}) {
        SCOPED_TRACE(c.name);
        make_world();
        build_chain();
        GameObject& lone = object("Lone");
        ActivateChildren& a = activate(true, -1, true);
        if (c.parent == Case::None) a.gameObject.object = GameObjectParam(ObjectRef());
        if (c.parent == Case::Childless) a.gameObject.object = GameObjectParam(ObjectRef(&lone));
        world().step();
        EXPECT_TRUE(a.finished());
        if (c.parent == Case::Destroyed) {
            EXPECT_EQ(flags(), "0111");
            scene().destroy(*p_);
            world().step();
            leave();  // the remembered parent reads as none: nothing to switch, nothing thrown
        } else {
            EXPECT_EQ(flags(), "0000");
            leave();
            EXPECT_EQ(flags(), "0000");
        }
        EXPECT_TRUE(lone.active_self());
    }
}

class DeactivateGameObjectsInArrayTest : public HierarchyWorld {};

TEST_F(DeactivateGameObjectsInArrayTest, DeactivatesTheSceneObjectsAndSkipsEverythingElse) {
    GameObject& kept = object("Kept");
    GameObject& a = object("A");
    GameObject& b = object("B");
    GameObject& doomed = object("Doomed");
    Variable& objects = array_variable("objects", Kind::GameObject);
    Array& items = objects.array();
    items.push_back(Scalar(ObjectRef(&a)));
    items.push_back(Scalar(ObjectRef()));  // an empty entry
    items.push_back(Scalar(ObjectRef(&doomed)));
    items.push_back(Scalar(ObjectRef(&b)));
    Variable& materials = array_variable("materials", Kind::Material);
    materials.array().push_back(Scalar(std::make_shared<Material>("Glow")));

    auto& on_objects = action<DeactivateGameObjectsInArray>();
    on_objects.gameObjects.bind(&objects);
    auto& on_materials = action<DeactivateGameObjectsInArray>();
    on_materials.gameObjects.bind(&materials);
    auto& unbound = action<DeactivateGameObjectsInArray>();
    // An element whose object is destroyed reads as none and is skipped.
    scene().destroy(doomed);
    scene().flush_destroyed();
    world().step();

    EXPECT_FALSE(a.active_self());
    EXPECT_FALSE(b.active_self());
    EXPECT_TRUE(kept.active_self());
    EXPECT_EQ(items.size(), 4u);
    for (const auto* x : {&on_objects, &on_materials, &unbound}) EXPECT_TRUE(x->finished());
    EXPECT_THAT(action_logged(LogLevel::Warning), ElementsAre());
    EXPECT_THAT(action_logged(LogLevel::Error), ElementsAre());
}

}  // namespace
}  // namespace korvex::test
