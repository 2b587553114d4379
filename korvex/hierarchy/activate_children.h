#pragma once
// Activates or deactivates the children of an object down to a depth, and optionally switches the
// same children the other way when the state is left. The parent itself is never switched. Each
// object gets its own active flag set; descent goes on through objects just deactivated as well.

#include <string_view>

#include "korvex/host/runtime/action.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class ActivateChildren final : public Action {
public:
    static constexpr std::string_view kClassName = "ActivateChildren";

    OwnerParam gameObject = OwnerParam::specified();
    BoolParam activate{true};
    /// 0: direct children only; d >= 0: d levels below them; negative: every descendant.
    IntParam recursiveDepth{0};
    bool resetOnExit = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_exit() override;

    /// Sets `go`'s own flag to `state`, then, while the depth allows, does the same for its
    /// children; `currentDepth` is 0 for the direct children of the parent.
    void SetActiveRecursively(GameObject& go, bool state, int currentDepth);

private:
    /// Runs SetActiveRecursively on each direct child of `p`, in child order.
    void switch_children(GameObject& p, bool state);

    /// The object the latest entry resolved, used again on exit; weak, so a destroyed parent
    /// reads as none.
    ObjectRef parent;
};

}  // namespace korvex
