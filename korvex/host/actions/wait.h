#pragma once
// Waits a number of seconds of frame time, then sends finishEvent (when given) and finishes.

#include "korvex/host/runtime/action.h"

namespace korvex {

class Wait final : public Action {
public:
    static constexpr std::string_view kClassName = "Wait";

    /// Seconds of frame time; 0 or less finishes in the enter hook.
    FloatParam time{1.0f};
    EventParam finishEvent;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

private:
    void done();
    double due_ = 0.0;
};

}  // namespace korvex
