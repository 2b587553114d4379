#pragma once
// Stores the number of an object's direct children.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class GetChildCount final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "GetChildCount";

    IntParam storeCount;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
