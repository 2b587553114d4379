#pragma once
// What the suites' fixtures share: the registry of a suite (the host's classes and the suite's own,
// made once per program) and a world per case on it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvex/host/register_host.h"
#include "korvex/host/runtime/action_log.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/world.h"

namespace korvex::test {

/// The host's classes and those that each of `Registers` (a function taking the registry) adds.
template <auto... Registers>
const Registry& suite_registry() {
    static const Registry registry = [] {
        Registry r;
        register_host(r);
        (Registers(r), ...);
        return r;
    }();
    return registry;
}

/// A fresh world per case on a suite's registry: one is made with the fixture, make_world() makes
/// another in its place.
class BehaviourWorld : public testing::Test {
protected:
    explicit BehaviourWorld(const Registry& registry) : registry_(registry) { make_world(); }

    World& make_world(WorldSettings settings = {}) {
        world_ = std::make_unique<World>(registry_, settings);
        return *world_;
    }
    World& world() { return *world_; }
    Scene& scene() { return world_->scene(); }

    /// The action log's texts at `level`, in order.
    std::vector<std::string> logged(LogLevel level) const {
        std::vector<std::string> out;
        for (const ActionLogEntry& e : world_->action_log().entries())
            if (e.level == level) out.push_back(e.text);
        return out;
    }

    const Registry& registry_;
    std::unique_ptr<World> world_;
};

}  // namespace korvex::test
