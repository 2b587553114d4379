#pragma once
// Replaces the element at an index and commits the change, once or every frame; an index that is
// no element's changes nothing, logs an error and sends outOfRangeEvent.

#include "korvex/host/actions/arrays/array_action.h"
#include "korvex/host/actions/arrays/element_slots.h"

namespace korvex {

class ArraySet final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArraySet";

    IntParam index{0};
    ElementSlots value;
    EventParam outOfRangeEvent;
    bool everyFrame = false;

    void describe(Fields& f) override {
        describe_array(f, "array to write");
        f.add("index", index, {.required = true, .help = "index of the element"});
        value.describe(f, ElementSlots::Role::input);
        f.add("outOfRangeEvent", outOfRangeEvent, {.help = "sent when the index is no element's"});
        f.add("everyFrame", everyFrame, {.help = "write again every frame"});
    }
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override { check_slot(value, problems); }
    void on_enter() override {
        put();
        if (!everyFrame) finish();
    }
    void on_update() override { put(); }

private:
    void put() {
        Array& a = array.array();
        const Scalar v = value.read(a.element());
        if (!check_index(index.value(), false, outOfRangeEvent)) return;
        a.set(static_cast<std::size_t>(index.value()), v);
        a.commit();
    }
};

}  // namespace korvex
