#pragma once
// Copies the memory figure of a RAMUsage component into a float variable: the figure of the
// component's last frame update, not a fresh reading. The component is found on the object that
// `gameObject` resolves to and kept; an entry whose object resolves to none reuses the component of
// an earlier entry. Without a component it logs "No RAMUsage component found." and leaves
// `ramUsage` as it was. Finishes in the enter hook.

#include <string_view>

#include "korvex/host/runtime/action.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class RAMUsage;

class RamUse final : public Action {
public:
    static constexpr std::string_view kClassName = "RamUse";
    static constexpr std::string_view kNoComponent = "No RAMUsage component found.";

    /// The object that carries the RAMUsage component.
    OwnerParam gameObject = OwnerParam::specified();
    /// Receives the figure in mebibytes.
    FloatParam ramUsage;

    void describe(Fields& f) override;
    /// ramUsageComponent: the object whose RAMUsage is kept, or none.
    void describe_state(Fields& f) override;
    void on_enter() override;

    /// Copies the kept component's figure, or logs the error when none is kept.
    void DoGetRAMUsage();
    /// The component found on the last entry that found one; nullptr once its object is gone.
    RAMUsage* ramUsageComponent() const;

private:
    /// The object carrying the kept component; a destroyed object reads as none.
    ObjectRef ramUsageObject_;
    RAMUsage* ramUsageComponent_ = nullptr;
};

}  // namespace korvex
