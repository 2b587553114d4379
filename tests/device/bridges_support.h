#pragma once
// What the tests of the bridges, the rolling log and the input filter share: a registry with the
// host's and the device classes and one test action, and a fixture that loads a scene text into a
// fresh world with the engine log captured.

#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "korvex/device/register_device.h"

namespace korvex::test {

/// Notes the shared event data that came with the event that entered its state, and finishes.
class RecordEventData final : public Action {
public:
    static constexpr std::string_view kClassName = "RecordEventData";
    inline static std::vector<Vector3>* seen = nullptr;
    void on_enter() override {
        if (seen) seen->push_back(machine().event_data());
        finish();
    }
};

inline void register_device_tests(Registry& r) {
    register_device(r);
    r.add_action<RecordEventData>("Test");
}
inline const Registry& device_test_registry() { return suite_registry<register_device_tests>(); }

/// The scene file's header and closing around `objects`, a JSON array's members.
inline std::string scene_of(const std::string& objects, const std::string& rest = {}) {
    return R"({"format": "korvex-scene", "version": 1, "settings": {"delta_time": 0.02, "fixed_delta_time": 0.02},
      "objects": [)" +
           objects + "]" + rest + "}";
}

class DeviceWorld : public BehaviourWorld {
protected:
    DeviceWorld() : BehaviourWorld(device_test_registry()) {}

    /// A fresh world with the scene loaded; a load error fails the test.
    World& load(const std::string& scene) {
        make_world();
        const LoadResult loaded = load_text(scene, "device.json");
        EXPECT_TRUE(loaded.ok()) << first_error(loaded);
        return *world_;
    }
    /// The first error of loading `scene` into a scratch world, "" when it loads.
    static std::string load_error(const std::string& scene) {
        World w(device_test_registry());
        return first_error(load_scene_text(scene, "device.json", w));
    }
    /// The warnings of loading `scene` into a scratch world, as "path: message".
    static std::vector<std::string> load_warnings(const std::string& scene) {
        World w(device_test_registry());
        const LoadResult loaded = load_scene_text(scene, "device.json", w);
        std::vector<std::string> out;
        for (const auto& d : loaded.warnings) out.push_back(d.to_string());
        return out;
    }
    GameObject& find(std::string_view name) {
        GameObject* g = world_->scene().find(name);
        EXPECT_NE(g, nullptr) << name;
        return *g;
    }
    template <class C>
    C& component(std::string_view object) {
        C* c = find(object).get_component<C>();
        EXPECT_NE(c, nullptr) << object;
        return *c;
    }
    int int_variable(std::string_view object, std::string_view name) {
        const Variable* v = component<StateMachine>(object).find_variable(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? std::get<int>(v->value()) : -1;
    }
    /// The engine log's lines as "level: text", in order.
    std::vector<std::string> log_lines() const {
        static constexpr const char* kLevels[] = {"info", "warning", "error", "exception"};
        std::vector<std::string> out;
        for (const LogLine& l : log_->lines) out.push_back(std::string(kLevels[static_cast<int>(l.level)]) + ": " + l.text);
        return out;
    }
};

}  // namespace korvex::test
