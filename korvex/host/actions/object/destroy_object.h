#pragma once
// Destroys an object and its descendants at the end of the frame, at once or after a delay in
// seconds of frame time; with a delay the action stays unfinished until then, and leaving the
// state first cancels it. Destroying the object that holds this machine is safe: the machine
// finishes the frame, then goes with its object.

#include "korvex/host/runtime/action.h"

namespace korvex {

class DestroyObject final : public Action {
public:
    static constexpr std::string_view kClassName = "DestroyObject";

    OwnerParam gameObject;
    /// Seconds of frame time; 0 or less destroys in the enter hook.
    FloatParam delay{0.0f};

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

private:
    void destroy();
    double due_ = 0.0;
};

}  // namespace korvex
