#pragma once
// Moves an object by an amount, along the world's axes or its own; with perSecond the amount is a
// speed, scaled by the step of the hook the action runs in.

#include "korvex/host/actions/transform/transform_by_amount.h"

namespace korvex {

class Translate final : public TransformByAmount {
public:
    static constexpr std::string_view kClassName = "Translate";

    VectorParam vector;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
