// Renderer: own materials copied from the shared ones on first use, the list read as a copy and
// written back whole, and a clone that starts from the same list.

#include <gtest/gtest.h>

#include "common/behaviour_world.h"
#include "korvex/host/register_host.h"
#include "korvex/host/render/renderer.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

class RendererTest : public test::BehaviourWorld {
protected:
    RendererTest() : BehaviourWorld(registry()) {
        for (const char* name : {"Stone", "Moss"}) {
            auto m = std::make_shared<Material>(name);
            m->colors["_Color"] = {0.2f, 0.4f, 0.6f, 1};
            world_->scene().add_asset(m);
            shared_.push_back(m);
        }
        a_ = &world_->scene().create("A").add_component<Renderer>();
        b_ = &world_->scene().create("B").add_component<Renderer>();
        a_->set_shared_materials(shared_);
        b_->set_shared_materials(shared_);
    }
    static const Registry& registry() { return test::host_registry(); }

    std::vector<MaterialRef> shared_;
    Renderer* a_ = nullptr;
    Renderer* b_ = nullptr;
};

TEST_F(RendererTest, OwnMaterialIsCopiedOnFirstUseAndChangesThisObjectOnly) {
    EXPECT_EQ(a_->shared_material(), shared_[0]);
    const MaterialRef own = a_->material();
    ASSERT_NE(own, shared_[0]);
    EXPECT_EQ(own->name, "Stone (Instance)");
    EXPECT_EQ(own->colors.at("_Color"), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(a_->material(), own);  // copied once
    EXPECT_EQ(a_->shared_material(), own);
    own->colors["_Color"] = {3, 0, 0, 0.5f};
    EXPECT_EQ(shared_[0]->colors.at("_Color"), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(b_->shared_material(), shared_[0]);
    // The copy is a scene asset, so the dump lists it.
    EXPECT_EQ(world_->scene().assets().back(), own);
}

TEST_F(RendererTest, TheListIsACopyUntilItIsWrittenBackWhole) {
    std::vector<MaterialRef> list = a_->materials();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->name, "Moss (Instance)");
    const MaterialRef extra = std::make_shared<Material>("Extra");
    list.push_back(extra);
    EXPECT_EQ(a_->shared_materials().size(), 2u);  // not yet written back
    a_->set_materials(list);
    EXPECT_EQ(a_->shared_materials(), list);
    EXPECT_TRUE(a_->owns(extra));
    // Own elements are not copied again.
    EXPECT_EQ(a_->materials(), list);
}

TEST_F(RendererTest, ACloneStartsFromTheSameListAndMakesItsOwnCopies) {
    const MaterialRef own = a_->material();
    GameObject& copy = world_->scene().clone(a_->game_object());
    Renderer* c = copy.get_component<Renderer>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->shared_materials(), a_->shared_materials());
    EXPECT_NE(c->material(), own);
    EXPECT_EQ(c->material()->name, "Stone (Instance) (Instance)");
}

}  // namespace
}  // namespace korvex
