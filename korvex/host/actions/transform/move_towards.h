#pragma once
// Moves an object towards a target object or a world position at a speed, in every call of its
// hook; once within finishDistance (or reached within the step) it stands on the target, sends
// arriveEvent and finishes. A target that is destroyed on the way stops it with an error line.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class MoveTowards final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "MoveTowards";

    MoveTowards() { everyFrame = true; }

    GameObjectParam target;
    VectorParam targetPosition;
    /// World units per second; 0 or less (or not a number) stands still.
    FloatParam speed{1.0f};
    FloatParam finishDistance{0.0f};
    EventParam arriveEvent;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
