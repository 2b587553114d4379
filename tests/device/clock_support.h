#pragma once
// What the tests of the clock, calendar and memory classes share: a registry with the host's and the
// device classes, and a fixture that keeps one world, whose services a test may set before it loads
// a scene text into it, and reads its machine's variables.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvex/device/register_device.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {

inline const Registry& clock_test_registry() {
    static const Registry registry = [] {
        Registry r;
        register_host(r);
        register_device(r);
        return r;
    }();
    return registry;
}

class ClockWorld : public testing::Test {
protected:
    ClockWorld() { make_world(); }

    World& make_world() {
        world_ = std::make_unique<World>(clock_test_registry());
        return *world_;
    }
    World& world() { return *world_; }

    /// Loads `json` into the world; the test fails with the load's errors when there are any.
    void load(const std::string& json) {
        const LoadResult r = load_scene_text(json, "scene.json", *world_);
        ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front().to_string());
    }
    /// The load's errors as "path: message" lines.
    std::vector<std::string> load_errors(const std::string& json) {
        std::vector<std::string> out;
        for (const Diagnostic& d : load_scene_text(json, "scene.json", *world_).errors)
            out.push_back(d.path + ": " + d.message);
        return out;
    }
    /// The variable `name` of the first machine.
    const Variable& var(const std::string& name) const {
        const Variable* v = world_->machines().at(0)->find_variable(name);
        if (!v) throw std::runtime_error("no variable " + name);
        return *v;
    }
    std::vector<std::string> logged(LogLevel level) const {
        std::vector<std::string> out;
        for (const ActionLogEntry& e : world_->action_log().entries())
            if (e.level == level) out.push_back(e.text);
        return out;
    }

    std::unique_ptr<World> world_;
};

}  // namespace korvex::test
