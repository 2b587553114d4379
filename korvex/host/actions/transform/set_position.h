#pragma once
// Sets an object's position in world or local space, from a vector and/or single axes; an axis
// left unset keeps its current value.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class SetPosition final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "SetPosition";

    VectorParam vector;
    FloatParam x;
    FloatParam y;
    FloatParam z;
    Space space = Space::world;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
