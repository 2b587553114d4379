#include "physics_module.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "korvex/host/backends/bullet/bullet_physics_world.h"
#include "korvex/host/core/on_demand_library.h"
#include "korvex/host/core/outside_text.h"

namespace korvex::cli {

namespace {

using MakeWorld = PhysicsWorld* (*)();
// The number changes with the layout of PhysicsWorld, so that a module of another build is refused.
constexpr char kMakeWorldSymbol[] = "korvex_physics_world_1";

/// The module's factory, or why it cannot be loaded.
struct Loaded {
    MakeWorld make = nullptr;
    std::string failure;
};

const Loaded& loaded() {
    static const Loaded module = [] {
        Loaded result;
        try {
            std::error_code failed;
            const std::filesystem::path runner = std::filesystem::read_symlink("/proc/self/exe", failed);
            if (failed)
                throw std::runtime_error("the physics world needs the runner's own file to find its module: " +
                                         failed.message());
            const std::string path = (runner.parent_path() / KORVEX_PHYSICS_MODULE).lexically_normal().string();
            // Kept loaded for the life of the process: its worlds may live until the end.
            static const OnDemandLibrary library(path, "the physics world");
            library.resolve(result.make, kMakeWorldSymbol);
        } catch (const std::exception& e) {
            result.make = nullptr;
            result.failure = e.what();
        }
        return result;
    }();
    return module;
}

}  // namespace

void load_physics_module() { loaded(); }

}  // namespace korvex::cli

namespace korvex {

// The runner's definition: the library's own, in the Bullet backend, is not linked into the runner.
// Without its module the runner cannot play a scene with physics at all, so it stops at the first
// world that needs one, with one message, as it would for a missing shared library, instead of
// failing every physics hook of the scene on its own line.
std::unique_ptr<PhysicsWorld> make_bullet_physics_world() {
    const cli::Loaded& module = cli::loaded();
    if (!module.make) {
        std::fprintf(stderr, "korvex: %s\n", escape_controls(module.failure, false).c_str());
        std::fflush(stderr);
        std::_Exit(2);
    }
    return std::unique_ptr<PhysicsWorld>(module.make());
}

}  // namespace korvex
