// Object paths follow renames, re-parenting, creation and destroys although the scene caches them.

#include <gtest/gtest.h>

#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

// Each path is read before the next change, so one kept from before that change would show up as
// the old text.
TEST(ObjectPath, CachedPathsFollowEveryChangeOfTheHierarchy) {
    Registry registry;
    World world(registry);
    Scene& scene = world.scene();
    GameObject& a = scene.create("A");
    GameObject& b = scene.create("B", &a.transform());
    EXPECT_EQ(object_path(b), "A/B");
    a.set_name("C");
    EXPECT_EQ(object_path(b), "C/B");
    b.transform().set_parent(nullptr, true);
    EXPECT_EQ(object_path(b), "B");
    GameObject& b2 = scene.create("B");
    EXPECT_EQ(object_path(b2), "B[1]");
    scene.destroy(b);
    // The destroy is deferred and no frame runs here, so the flush is what takes b out of the
    // scene. Only then is b2 the sole root named B and loses its index.
    scene.flush_destroyed();
    EXPECT_EQ(object_path(b2), "B");
    GameObject& copy = scene.clone(a, &b2.transform());
    EXPECT_EQ(object_path(copy), "B/" + copy.name());
    EXPECT_EQ(object_path(copy), walk_object_path(copy));
}

TEST(ObjectPath, RepeatedNamesGetTheirIndexAmongRootsAndSiblings) {
    Registry registry;
    World world(registry);
    Scene& scene = world.scene();
    GameObject& a0 = scene.create("A");
    scene.create("B");
    GameObject& a1 = scene.create("A");
    GameObject& k0 = scene.create("K", &a1.transform());
    scene.create("L", &a1.transform());
    GameObject& k1 = scene.create("K", &a1.transform());
    GameObject& deep = scene.create("K", &k1.transform());
    // Asked deepest first, so that the ancestors' paths are worked out on the way.
    EXPECT_EQ(object_path(deep), "A[1]/K[1]/K");
    EXPECT_EQ(object_path(k0), "A[1]/K");
    EXPECT_EQ(object_path(a0), "A");
    // Moving the first K behind its siblings renumbers them.
    k0.transform().set_parent(nullptr, true);
    k0.transform().set_parent(&a1.transform(), true);
    EXPECT_EQ(object_path(deep), "A[1]/K/K");
    EXPECT_EQ(object_path(k0), "A[1]/K[1]");
    for (const GameObject* g : scene.objects()) EXPECT_EQ(object_path(*g), walk_object_path(*g)) << g->name();
}

}  // namespace
}  // namespace korvex::test
