#pragma once
// Stores an object's parent, or none for an object at the root.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class GetParent final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "GetParent";

    GameObjectParam storeParent;
    EventParam noParentEvent;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
