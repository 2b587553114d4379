#pragma once
// Turns an object by Euler angles in degrees, about the world's axes or its own; with perSecond
// the angles are a turning speed, scaled by the step of the hook the action runs in.

#include "korvex/host/actions/transform/transform_by_amount.h"

namespace korvex {

class Rotate final : public TransformByAmount {
public:
    static constexpr std::string_view kClassName = "Rotate";

    VectorParam eulerAngles;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
