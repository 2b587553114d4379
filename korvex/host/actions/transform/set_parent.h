#pragma once
// Puts an object under a new parent, or at the root when the parent is none; keepWorld keeps its
// world placement (otherwise its local values stay). A parent that is the object itself or one of
// its descendants is refused: an error line, failedEvent, and the hierarchy as it was.

#include "korvex/host/actions/transform/transform_action.h"

namespace korvex {

class SetParent final : public TransformAction {
public:
    static constexpr std::string_view kClassName = "SetParent";

    GameObjectParam parent;
    bool keepWorld = true;
    EventParam failedEvent;

    void describe(Fields& f) override;

private:
    void apply(Transform& transform, float step) override;
};

}  // namespace korvex
