#pragma once
// Adds an amount to a float variable, once or every frame; with perSecond the amount is a rate,
// scaled by the frame time step.

#include "korvex/host/runtime/action.h"

namespace korvex {

class AddToFloat final : public Action {
public:
    static constexpr std::string_view kClassName = "AddToFloat";

    FloatParam floatVariable;
    FloatParam amount{0.0f};
    bool everyFrame = false;
    bool perSecond = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { add(); }

private:
    void add();
};

}  // namespace korvex
