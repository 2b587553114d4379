#pragma once
// Stores an object's child at an index (from 0, in hierarchy order); an index below 0 or past the
// last child stores none and sends outOfRangeEvent.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class GetChild final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "GetChild";

    IntParam index{0};
    GameObjectParam storeChild;
    EventParam outOfRangeEvent;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
