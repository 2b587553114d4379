#pragma once
// A fixture for the effects tests that work on a scene: a fresh world per case over the effects
// registry, objects built in code, one machine whose actions the cases configure, and the engine
// log captured.

#include <string>
#include <vector>

#include "common/behaviour_world.h"

#include "effects_support.h"

namespace korvex::test {

class EffectsWorld : public DriverWorld {
protected:
    EffectsWorld() : DriverWorld(effects_registry()) {}

    /// Live objects of that name.
    std::vector<GameObject*> named(const std::string& name) const {
        std::vector<GameObject*> out;
        for (GameObject* g : world_->scene().objects())
            if (g->name() == name) out.push_back(g);
        return out;
    }
};

}  // namespace korvex::test
