#pragma once
// Stores the number of elements of an array in an int variable, once or every frame.

#include "korvex/host/actions/arrays/array_action.h"

namespace korvex {

class ArrayLength final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayLength";

    IntParam storeResult;
    bool everyFrame = false;

    void describe(Fields& f) override {
        describe_array(f, "array to count");
        f.add("storeResult", storeResult, {.required = true, .help = "int variable that receives the size"});
        f.add("everyFrame", everyFrame, {.help = "count again every frame"});
    }
    void on_enter() override {
        count();
        if (!everyFrame) finish();
    }
    void on_update() override { count(); }

private:
    void count() { storeResult.set(static_cast<int>(array.array().size())); }
};

}  // namespace korvex
