#pragma once
// Inserts a value before an index (the size appends) and commits the change; an index outside
// 0..size changes nothing, logs an error and sends outOfRangeEvent.

#include "korvex/host/actions/arrays/array_action.h"
#include "korvex/host/actions/arrays/element_slots.h"

namespace korvex {

class ArrayInsert final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayInsert";

    IntParam index{0};
    ElementSlots value;
    EventParam outOfRangeEvent;

    void describe(Fields& f) override {
        describe_array(f, "array to insert into");
        f.add("index", index, {.required = true, .help = "the new element's index, 0 to the size"});
        value.describe(f, ElementSlots::Role::input);
        f.add("outOfRangeEvent", outOfRangeEvent, {.help = "sent when the index is outside 0 to the size"});
    }
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override { check_slot(value, problems); }
    void on_enter() override {
        Array& a = array.array();
        const Scalar v = value.read(a.element());
        if (check_index(index.value(), true, outOfRangeEvent)) {
            a.insert(static_cast<std::size_t>(index.value()), v);
            a.commit();
        }
        finish();
    }
};

}  // namespace korvex
