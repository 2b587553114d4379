#pragma once
// Scales a vector variable to length 1 in place, or into storeResult, once or every frame. A zero
// vector, or one with a part that is not a number, becomes the zero vector.

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class VectorNormalize final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "VectorNormalize";

    VectorParam vectorVariable;
    VectorParam storeResult;

    void describe(Fields& f) override;

private:
    void run() override;
};

}  // namespace korvex
