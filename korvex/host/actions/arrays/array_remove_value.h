#pragma once
// Removes the first element equal to a value, or every one, and commits the change; sends
// notFoundEvent when there was none. Floats compare exactly, so NaN is never found.

#include "korvex/host/actions/arrays/array_action.h"
#include "korvex/host/actions/arrays/element_slots.h"

namespace korvex {

class ArrayRemoveValue final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayRemoveValue";

    ElementSlots value;
    bool everyOccurrence = false;
    EventParam notFoundEvent;

    void describe(Fields& f) override;
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override { check_slot(value, problems); }
    void on_enter() override;
};

}  // namespace korvex
