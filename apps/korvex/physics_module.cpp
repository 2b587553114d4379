#include "physics_module.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "korvex/host/backends/bullet/bullet_physics_world.h"
#include "korvex/host/core/on_demand_library.h"

namespace korvex::cli {

namespace {

using MakeWorld = PhysicsWorld* (*)();
// The number changes with the layout of PhysicsWorld, so that a module of another build is refused.
constexpr char kMakeWorldSymbol[] = "korvex_physics_world_1";

MakeWorld world_factory() {
    static const MakeWorld make = [] {
        std::error_code failed;
        const std::filesystem::path runner = std::filesystem::read_symlink("/proc/self/exe", failed);
        if (failed)
            throw std::runtime_error("the physics world needs the runner's own file to find its module: " +
                                     failed.message());
        const std::string path = (runner.parent_path() / KORVEX_PHYSICS_MODULE).lexically_normal().string();
        // Kept loaded for the life of the process: its worlds may live until the end.
        static const OnDemandLibrary module(path, "the physics world");
        MakeWorld found = nullptr;
        module.resolve(found, kMakeWorldSymbol);
        return found;
    }();
    return make;
}

}  // namespace

void load_physics_module() { world_factory(); }

}  // namespace korvex::cli

namespace korvex {

// The runner's definition: the library's own, in the Bullet backend, is not linked into the runner.
std::unique_ptr<PhysicsWorld> make_bullet_physics_world() { return std::unique_ptr<PhysicsWorld>(cli::world_factory()()); }

}  // namespace korvex
