// GetChildrenByName and CreateObjectParentReset on a real scene graph: exact-name lookup among the
// direct children, and the clone's placement relative to its parent.

#include <gmock/gmock.h>

#include <cmath>

#include "korvex/hierarchy/create_object_parent_reset.h"
#include "korvex/hierarchy/get_children_by_name.h"

#include "hierarchy_support.h"

namespace korvex::test {
namespace {

// Each fixture test builds its objects in code, adds an action to the machine's "Run" state, steps
// the world once so that the action runs, and reads the outcome back through the variable the
// action is bound to. The lookup table compares found objects by address, and the creation tests
// inspect the clone that made() returns. Table rows call make_world(), which destroys the previous
// world, so nothing built before that call may be used after it. The array helper is tested
// directly, without a machine.
class GetChildrenByNameTest : public HierarchyWorld {
protected:
    /// The names of the found objects, in array order.
    static std::vector<std::string> names(const Array& a) {
        std::vector<std::string> out;
        // Each element is dereferenced for its name, so the array must hold live objects only.
        for (const Scalar& s : a.items()) out.push_back(std::get<ObjectRef>(s)->name());
        return out;
    }
};

TEST_F(GetChildrenByNameTest, CollectsDirectChildrenByExactNameInChildOrder) {
    struct Case {
        const char* wanted;
        std::vector<std::string> found;  ///< paths below the parent
    };
    const Case cases[] = {
        {"A", {"A#0", "A#2"}},  // the grandchild A under B is not collected
        {"a", {}},              // case-sensitive
        {"B", {"B#1"}},
        {"", {}},
        {"Nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        make_world();
        GameObject& parent = object("Parent");
        GameObject& a0 = object("A", &parent);
        GameObject& b = object("B", &parent);
        GameObject& a2 = object("A", &parent);
        object("A", &b);
        Variable& result = array_variable("found", Kind::GameObject);
        result.array().push_back(Scalar(ObjectRef(&parent)));  // replaced, even when nothing matches
        auto& get = action<GetChildrenByName>();
        get.gameObject.object = GameObjectParam(ObjectRef(&parent));
        get.childName = TextParam(Text::from_utf8(c.wanted));
        get.storeResult.bind(&result);
        world().step();

        std::vector<std::string> found;
        for (const Scalar& s : result.array().items()) {
            const GameObject* g = std::get<ObjectRef>(s).get();
            // Two children share the name "A", so the address picks the label, whose number is the
            // child's position under the parent. Any other object, such as the grandchild or a
            // seed that was not removed, becomes "other" and fails the comparison.
            const char* which = g == &a0 ? "A#0" : g == &b ? "B#1" : g == &a2 ? "A#2" : "other";
            found.push_back(which);
        }
        EXPECT_EQ(found, c.found);
        // The row for "A" expects 2 and the row for "a" expects 0, so the seed pushed above does
        // not show in the final count.
        EXPECT_EQ(result.array().revision(), c.found.size());  // one commit per match
        EXPECT_TRUE(get.finished());
    }
}

TEST_F(GetChildrenByNameTest, AnUnresolvedParentLeavesTheArrayAsItWas) {
    GameObject& kept = object("Kept");
    Variable& result = array_variable("found", Kind::GameObject);
    result.array().push_back(Scalar(ObjectRef(&kept)));
    // No parent is given. The seeded entry must survive here, which tells this case from a search
    // without a match, where the array is emptied.
    auto& get = action<GetChildrenByName>();
    get.childName = TextParam(Text::from_utf8("Kept"));
    get.storeResult.bind(&result);
    world().step();
    EXPECT_EQ(names(result.array()), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(get.finished());
}

TEST(GetChildrenByNameAddToFsmArray, ReturnsALongerCopyAndLeavesTheInputAlone) {
    // The world is needed only to own the two objects; AddToFsmArray is called on the class, with
    // no action instance.
    World world(hierarchy_registry());
    GameObject& x = world.scene().create("X");
    GameObject& y = world.scene().create("Y");
    Array input(Kind::GameObject);
    input.push_back(Scalar(ObjectRef(&x)));
    const Array grown = GetChildrenByName::AddToFsmArray(input, y);
    // The input's element comes first and the added object last.
    ASSERT_EQ(grown.size(), 2u);
    EXPECT_EQ(std::get<ObjectRef>(grown.at(0)).get(), &x);
    EXPECT_EQ(std::get<ObjectRef>(grown.at(1)).get(), &y);
    // The growth exists only in the returned array, so a caller that drops the result has added
    // nothing.
    EXPECT_EQ(input.size(), 1u);
}

// The pointers lead into the current world. build() sets all of them and has to run again after
// each make_world(), which replaces that world.
class CreateObjectParentResetTest : public HierarchyWorld {
protected:
    /// Template "Crate" at (5, 5, 5), turned 30 degrees about x, scale 2, with a child "Lid";
    /// parent "Shelf" at (10, 0, 0), turned 90 degrees about y, scale 2.
    void build() {
        crate_ = &object("Crate");
        // Position, turn and scale all differ from what the rows expect of the clone, so a value
        // carried over from the template would be noticed.
        crate_->transform().set_local_position({5, 5, 5});
        crate_->transform().set_local_euler_angles({30, 0, 0});
        crate_->transform().set_local_scale({2, 2, 2});
        object("Lid", crate_);
        shelf_ = &object("Shelf");
        shelf_->transform().set_local_position({10, 0, 0});
        shelf_->transform().set_local_euler_angles({0, 90, 0});
        shelf_->transform().set_local_scale({2, 2, 2});
        // Starts as an empty reference, so a non-null made() after the step shows that the action
        // stored something.
        out_ = &variable("made", Scalar(ObjectRef()));
        create_ = &action<CreateObjectParentReset>();
        create_->template_ = GameObjectParam(ObjectRef(crate_));
        create_->outputObject.bind(out_);
    }
    GameObject* made() const { return out_->get<ObjectRef>().get(); }

    GameObject* crate_ = nullptr;
    GameObject* shelf_ = nullptr;
    Variable* out_ = nullptr;
    CreateObjectParentReset* create_ = nullptr;
};

// World positions and directions pass through rotations in floating point, where a 90 degree turn
// need not give exact zeros and ones, hence a tolerance on each component.
void expect_near(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(CreateObjectParentResetTest, PlacesTheCloneRelativeToItsParentOrTheWorld) {
    struct Case {
        const char* name;
        bool parented;
        Vector3 rotation, position, scale;
        const char* object_name;
        Vector3 world_position, world_forward;
        const char* expected_name;
    };
    const Case cases[] = {
        // The reset values: at the parent's origin, no rotation relative to it, unit scale.
        {"reset values under the shelf", true, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "", {10, 0, 0}, {1, 0, 0}, "Crate (Clone)"},
        // A quarter turn about the parent's y axis on top of the parent's own quarter turn.
        {"quarter turn under the shelf", true, {0, 90, 0}, {0, 0, 1}, {1, 1, 1}, "Box", {12, 0, 0}, {0, 0, -1}, "Box"},
        {"world values without a parent", false, {0, 90, 0}, {1, 2, 3}, {3, 3, 3}, "Loose", {1, 2, 3}, {1, 0, 0}, "Loose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_world();
        build();
        if (c.parented) create_->parent = GameObjectParam(ObjectRef(shelf_));
        create_->rotation = VectorParam(c.rotation);
        create_->position = VectorParam(c.position);
        create_->scale = VectorParam(c.scale);
        create_->objectName = TextParam(Text::from_utf8(c.object_name));
        world().step();

        GameObject* m = made();
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m, crate_);
        EXPECT_EQ(m->name(), c.expected_name);
        EXPECT_EQ(m->transform().parent(), c.parented ? &shelf_->transform() : nullptr);
        EXPECT_EQ(m->transform().local_position(), c.position);
        EXPECT_EQ(m->transform().local_scale(), c.scale);
        expect_near(m->transform().position(), c.world_position);
        expect_near(m->transform().forward(), c.world_forward);
        ASSERT_EQ(m->transform().child_count(), 1u);
        EXPECT_EQ(m->transform().child(0)->game_object().name(), "Lid");
        // The template is left where it was.
        EXPECT_EQ(crate_->transform().local_position(), Vector3(5, 5, 5));
        EXPECT_EQ(crate_->name(), "Crate");
        EXPECT_TRUE(create_->finished());
    }
}

TEST_F(CreateObjectParentResetTest, WithoutATemplateNothingIsCreatedAndTheOutputIsKept) {
    build();
    GameObject& before = object("Before");
    // Replaces the empty reference from build(); otherwise an action that cleared the output could
    // not be told from one that left it alone.
    out_->set_value(Scalar(ObjectRef(&before)));
    create_->template_ = GameObjectParam(ObjectRef());
    // Taken after every object of the test exists, so a different count after the step can only
    // come from running the action.
    const std::size_t count = scene().object_count();
    world().step();
    EXPECT_EQ(scene().object_count(), count);
    EXPECT_EQ(made(), &before);
    EXPECT_TRUE(create_->finished());
}

}  // namespace
}  // namespace korvex::test
