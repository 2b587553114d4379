#pragma once
// What the tests of the clock, calendar and memory classes share: a registry with the host's and the
// device classes, and a fixture that keeps one world, whose services a test may set before it loads
// a scene text into it, and reads its machine's variables.

#include <stdexcept>
#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "korvex/device/register_device.h"

namespace korvex::test {

inline const Registry& clock_test_registry() { return suite_registry<register_device>(); }

class ClockWorld : public BehaviourWorld {
protected:
    ClockWorld() : BehaviourWorld(clock_test_registry()) {}

    /// Loads `json` into the world; the test fails with the load's errors when there are any.
    void load(const std::string& json) {
        const LoadResult r = load_text(json);
        ASSERT_TRUE(r.ok()) << first_error(r);
    }
    /// The load's errors as "path: message" lines.
    std::vector<std::string> load_errors(const std::string& json) {
        std::vector<std::string> out;
        for (const Diagnostic& d : load_text(json).errors) out.push_back(d.path + ": " + d.message);
        return out;
    }
    /// The variable `name` of the first machine.
    const Variable& var(const std::string& name) const {
        const Variable* v = world_->machines().at(0)->find_variable(name);
        if (!v) throw std::runtime_error("no variable " + name);
        return *v;
    }
};

}  // namespace korvex::test
