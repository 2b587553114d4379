#pragma once
// Stores the length of a vector in a float variable, once or every frame.

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class VectorLength final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "VectorLength";

    VectorParam vector;
    FloatParam storeLength;

    void describe(Fields& f) override {
        f.add("vector", vector, {.required = true, .help = "the vector"});
        f.add("storeLength", storeLength, {.required = true, .help = "float variable that receives its length"});
        describe_every_frame(f);
    }

private:
    void run() override { storeLength.set(vector.value().magnitude()); }
};

}  // namespace korvex
