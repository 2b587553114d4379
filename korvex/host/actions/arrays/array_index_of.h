#pragma once
// Stores the index of the first element equal to a value (-1 when there is none, with
// notFoundEvent), once or every frame. Floats compare exactly, so NaN is never found.

#include <algorithm>

#include "korvex/host/actions/arrays/array_action.h"
#include "korvex/host/actions/arrays/element_slots.h"

namespace korvex {

class ArrayIndexOf final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayIndexOf";

    ElementSlots value;
    IntParam storeIndex;
    EventParam notFoundEvent;
    bool everyFrame = false;

    void describe(Fields& f) override {
        describe_array(f, "array to search");
        value.describe(f, ElementSlots::Role::input);
        f.add("storeIndex", storeIndex,
              {.required = true, .help = "int variable that receives the index, -1 when not found"});
        f.add("notFoundEvent", notFoundEvent, {.help = "sent when no element equals the value"});
        f.add("everyFrame", everyFrame, {.help = "search again every frame"});
    }
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override { check_slot(value, problems); }
    void on_enter() override {
        search();
        if (!everyFrame) finish();
    }
    void on_update() override { search(); }

private:
    void search() {
        const Array& a = array.array();
        const Scalar v = value.read(a.element());
        const auto at = std::find(a.items().begin(), a.items().end(), v);
        storeIndex.set(at == a.items().end() ? -1 : static_cast<int>(at - a.items().begin()));
        if (at == a.items().end()) send_event(notFoundEvent);
    }
};

}  // namespace korvex
