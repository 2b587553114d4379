// The physics world on Bullet, built as a module that the runner loads at its first world with
// physics (physics_module.h): Bullet's three libraries bring thousands of symbol bindings that
// every start of the runner paid for, most commands never simulating anything. The module holds
// the library's own Bullet backend and exports one factory.

#include "korvex/host/backends/bullet/bullet_physics_world.h"

extern "C" [[gnu::visibility("default")]] korvex::PhysicsWorld* korvex_physics_world_1() {
    return korvex::make_bullet_physics_world().release();
}
