#pragma once
// Resizes an array variable and commits the change; new elements take the element kind's reset value.

#include "korvex/host/runtime/action.h"

namespace korvex {

class ResizeArray final : public Action {
public:
    static constexpr std::string_view kClassName = "ResizeArray";

    ArrayParam array;
    IntParam newSize{0};

    void describe(Fields& f) override {
        f.add("array", array, {.required = true, .help = "array variable to resize", .any_element = true});
        f.add("newSize", newSize, {.required = true, .help = "number of elements", .min = 0.0});
    }
    /// A negative size, or growth past the world's memory budget (MemoryBudgetError), is a host
    /// failure: the hook stops there and the action stays unfinished, the array as it was.
    void on_enter() override;
};

}  // namespace korvex
