#pragma once
// Removes every element of an array and commits the change.

#include "korvex/host/actions/arrays/array_action.h"

namespace korvex {

class ArrayClear final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayClear";

    void describe(Fields& f) override { describe_array(f, "array to empty"); }
    void on_enter() override {
        array.array().clear();
        array.array().commit();
        finish();
    }
};

}  // namespace korvex
