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

}  // namespace
}  // namespace korvex::test
