#pragma once
// Tests whether an array holds a value, into a bool and as trueEvent or falseEvent, once or every
// frame. Floats compare exactly, so NaN is never found.

#include <algorithm>

#include "korvex/host/actions/arrays/array_action.h"
#include "korvex/host/actions/arrays/element_slots.h"

namespace korvex {

class ArrayContains final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayContains";

    ElementSlots value;
    BoolParam storeResult;
    EventParam trueEvent;
    EventParam falseEvent;
    bool everyFrame = false;

    void describe(Fields& f) override {
        describe_array(f, "array to search");
        value.describe(f, ElementSlots::Role::input);
        f.add("storeResult", storeResult, {.help = "bool variable that receives the answer"});
        f.add("trueEvent", trueEvent, {.help = "sent when the array holds the value"});
        f.add("falseEvent", falseEvent, {.help = "sent when it does not"});
        f.add("everyFrame", everyFrame, {.help = "test again every frame"});
    }
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override { check_slot(value, problems); }
    void on_enter() override {
        test();
        if (!everyFrame) finish();
    }
    void on_update() override { test(); }

private:
    void test() {
        const Array& a = array.array();
        const Scalar v = value.read(a.element());
        const bool yes = std::find(a.items().begin(), a.items().end(), v) != a.items().end();
        if (!storeResult.is_none()) storeResult.set(yes);
        send_event(yes ? trueEvent : falseEvent);
    }
};

}  // namespace korvex
