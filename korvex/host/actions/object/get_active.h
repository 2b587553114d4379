#pragma once
// Reads whether an object is active (in the hierarchy: itself and every ancestor, or itself
// only) into a bool and as trueEvent or falseEvent, once or every frame. An object that is not
// set or was destroyed reads as inactive.

#include "korvex/host/runtime/action.h"

namespace korvex {

class GetActive final : public Action {
public:
    static constexpr std::string_view kClassName = "GetActive";

    OwnerParam gameObject;
    bool inHierarchy = true;
    BoolParam storeResult;
    EventParam trueEvent;
    EventParam falseEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { read(); }

private:
    void read();
};

}  // namespace korvex
