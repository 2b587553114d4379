#pragma once
// Sends one event of a list, chosen at random by weight from the scene's seeded generator
// (runtime/scene_random.h), and finishes. An event without a weight weighs 1; a weight of 0 or
// less, or NaN, is never chosen. All weights 0 (or no events) send nothing, with a warning line.

#include <vector>

#include "korvex/host/runtime/action.h"

namespace korvex {

class RandomEvent final : public Action {
public:
    static constexpr std::string_view kClassName = "RandomEvent";

    std::vector<EventParam> events;
    std::vector<FloatParam> weights;

    void describe(Fields& f) override;
    void on_enter() override;
};

}  // namespace korvex
