#pragma once
// A fixture for the core actions: loads a one-machine scene from inline JSON through the loader
// (so that the catalog's checks apply), runs frames, and reads variables as their dump JSON.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korvex/host/inspect/value_json.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {

class ActionScene : public testing::Test {
protected:
    ActionScene() { register_host(registry_); }

    /// Loads objects (a JSON array's inside) whose first machine the reads below look at; the
    /// machine is "M" on object "P" when `objects` is built with machine_object().
    LoadResult load_objects(const std::string& objects, const std::string& settings = "{\"delta_time\": 0.1}") {
        world_ = std::make_unique<World>(registry_);
        const std::string scene =
            R"({"format": "korvex-scene", "version": 1, "settings": )" + settings + R"(, "objects": [)" + objects + "]}";
        LoadResult loaded = load_scene_text(scene, "actions.json", *world_);
        world_->log().add_sink(log_);
        return loaded;
    }
    static std::string machine_object(const std::string& variables, const std::string& states,
                                      const std::string& events = "[]") {
        return R"({"name": "P", "machines": [{"name": "M", "variables": [)" + variables + R"(], "events": )" + events +
               R"(, "states": [)" + states + "]}]}";
    }
    /// One machine with the variables, and a state "Run" with one action going to "Done" on FINISHED.
    LoadResult load_action(const std::string& variables, const std::string& action, const std::string& events = "[]",
                           const std::string& more_states = "") {
        return load_objects(
            machine_object(variables,
                           R"({"name": "Run", "actions": [)" + action +
                               R"(], "transitions": [{"event": "FINISHED", "to": "Done"}]}, {"name": "Done"})" + more_states,
                           events));
    }
    StateMachine& m() { return *world_->machines().at(0); }
    std::string value(const std::string& name) {
        const Variable* v = m().find_variable(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? variable_json(*v).dump() : "?";
    }
    std::string state() { return m().active_state() ? m().active_state()->name() : "-"; }
    static std::string first_error(const LoadResult& r) { return r.ok() ? "" : r.errors.front().to_string(); }
    std::string log_text() const {
        std::string all;
        for (const auto& l : log_->lines) all += l.text + "\n";
        return all;
    }

    Registry registry_;
    std::unique_ptr<World> world_;
    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
};

}  // namespace korvex::test
