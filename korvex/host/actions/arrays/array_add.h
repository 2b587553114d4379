#pragma once
// Appends a value to an array and commits the change.

#include "korvex/host/actions/arrays/array_action.h"
#include "korvex/host/actions/arrays/element_slots.h"

namespace korvex {

class ArrayAdd final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayAdd";

    ElementSlots value;

    void describe(Fields& f) override {
        describe_array(f, "array to append to");
        value.describe(f, ElementSlots::Role::input);
    }
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override { check_slot(value, problems); }
    void on_enter() override {
        Array& a = array.array();
        a.push_back(value.read(a.element()));
        a.commit();
        finish();
    }
};

}  // namespace korvex
