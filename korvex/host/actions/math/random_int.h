#pragma once
// Stores a random int from minValue to maxValue, both included, once or every frame; drawn from
// the scene's seeded generator (runtime/scene_random.h).

#include "korvex/host/actions/repeating_action.h"

namespace korvex {

class RandomInt final : public RepeatingAction {
public:
    static constexpr std::string_view kClassName = "RandomInt";

    IntParam minValue{0};
    IntParam maxValue{100};
    IntParam storeResult;

    void describe(Fields& f) override;

private:
    void run() override;
};

}  // namespace korvex
