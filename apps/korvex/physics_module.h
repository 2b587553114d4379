#pragma once
// The runner takes its physics world from a module of its own (korvex-physics.so, beside the
// debugger's server in lib/korvex/, found relative to the runner) instead of linking Bullet:
// physics_module.cpp defines make_bullet_physics_world() for the runner, which loads the module at
// the first call, so the library's Bullet backend and Bullet's libraries stay out of the runner.

namespace korvex::cli {

/// Loads the physics module now; throws std::runtime_error naming it when it cannot be loaded.
void load_physics_module();

}  // namespace korvex::cli
