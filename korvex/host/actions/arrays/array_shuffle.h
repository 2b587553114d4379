#pragma once
// Puts an array's elements in a random order and commits the change, with the scene's seeded
// generator (Fisher-Yates, one draw per element after the first), so that a run shuffles alike
// every time.

#include "korvex/host/actions/arrays/array_action.h"

namespace korvex {

class ArrayShuffle final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayShuffle";

    void describe(Fields& f) override { describe_array(f, "array to shuffle"); }
    void on_enter() override;
};

}  // namespace korvex
