#pragma once
// Stores a random float from minValue up to maxValue (excluded), once or every frame; drawn from
// the scene's seeded generator (runtime/scene_random.h). A bound that is not a number stores it.

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class RandomFloat final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "RandomFloat";

    FloatParam minValue{0.0f};
    FloatParam maxValue{1.0f};
    FloatParam storeResult;

    void describe(Fields& f) override;

private:
    void run() override;
};

}  // namespace korvex
