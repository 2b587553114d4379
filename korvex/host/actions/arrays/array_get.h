#pragma once
// Reads the element at an index into the value slot of the array's kind, once or every frame; an
// index that is no element's leaves the slot, logs an error and sends outOfRangeEvent.

#include "korvex/host/actions/arrays/array_action.h"
#include "korvex/host/actions/arrays/element_slots.h"

namespace korvex {

class ArrayGet final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayGet";

    IntParam index{0};
    ElementSlots value;
    EventParam outOfRangeEvent;
    bool everyFrame = false;

    void describe(Fields& f) override {
        describe_array(f, "array to read");
        f.add("index", index, {.required = true, .help = "index of the element"});
        value.describe(f, ElementSlots::Role::output);
        f.add("outOfRangeEvent", outOfRangeEvent, {.help = "sent when the index is no element's"});
        f.add("everyFrame", everyFrame, {.help = "read again every frame"});
    }
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override { check_slot(value, problems); }
    void on_enter() override {
        get();
        if (!everyFrame) finish();
    }
    void on_update() override { get(); }

private:
    void get() {
        if (check_index(index.value(), false, outOfRangeEvent))
            value.write(array.array().at(static_cast<std::size_t>(index.value())));
    }
};

}  // namespace korvex
