#pragma once
// Adds an amount to an int variable, once or every frame.

#include "korvex/host/runtime/action.h"

namespace korvex {

class AddToInt final : public Action {
public:
    static constexpr std::string_view kClassName = "AddToInt";

    IntParam intVariable;
    IntParam amount{0};
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("intVariable", intVariable, {.required = true, .help = "int variable to add to"});
        f.add("amount", amount, {.required = true, .help = "amount to add (negative to subtract)"});
        f.add("everyFrame", everyFrame, {.help = "add again every frame"});
    }
    void on_enter() override {
        add();
        if (!everyFrame) finish();
    }
    void on_update() override { add(); }

private:
    // Wraps around on overflow like the engine's integers, instead of being undefined.
    void add() {
        intVariable.set(
            static_cast<int>(static_cast<unsigned>(intVariable.value()) + static_cast<unsigned>(amount.value())));
    }
};

}  // namespace korvex
