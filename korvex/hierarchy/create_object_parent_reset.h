#pragma once
// Clones a template object, puts the clone under a parent (keeping its world placement while it
// is parented), then sets its local rotation, position and scale in that order, so that they are
// relative to the parent when there is one and world values when there is none, and renames it.
// An empty `objectName` keeps the clone's name, the template's followed by " (Clone)".

#include <string_view>

#include "korvex/host/runtime/action.h"

namespace korvex {

class CreateObjectParentReset final : public Action {
public:
    static constexpr std::string_view kClassName = "CreateObjectParentReset";

    GameObjectParam template_;
    GameObjectParam parent;
    GameObjectParam outputObject;
    /// Euler angles in degrees, in the engine's convention (docs/runtime.md, Coordinates).
    VectorParam rotation{Vector3(0, 0, 0)};
    VectorParam position{Vector3(0, 0, 0)};
    VectorParam scale{Vector3(1, 1, 1)};
    TextParam objectName{Text::empty_text()};

    void describe(Fields& f) override;
    void on_enter() override;
};

}  // namespace korvex
