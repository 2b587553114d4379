#pragma once
// Base of the actions that do one thing on entry and finish, or do it again every frame with
// everyFrame: the derived action says what in run().

#include "korvex/host/runtime/action.h"

namespace korvex {

class RepeatingAction : public Action {
public:
    bool everyFrame = false;

    void on_enter() override {
        // Finished first: run() may send an event that leaves the state.
        if (!everyFrame) finish();
        run();
    }
    void on_update() override { run(); }

protected:
    void describe_every_frame(Fields& f) { f.add("everyFrame", everyFrame, {.help = "repeat every frame"}); }
    virtual void run() = 0;
};

}  // namespace korvex
