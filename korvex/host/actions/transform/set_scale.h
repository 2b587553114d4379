#pragma once
// Sets an object's scale, local (under the parent) or as seen in world space; an axis left unset
// keeps its current value. A world scale under a parent scaled to zero on an axis cannot be
// reached: refused with an error line, the scale stays.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class SetScale final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "SetScale";

    VectorParam vector;
    FloatParam x;
    FloatParam y;
    FloatParam z;
    Space space = Space::self;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
