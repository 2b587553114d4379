#pragma once
// Deactivates every scene object held in an array variable: each element that refers to a present
// object gets its own active flag cleared. Empty elements, elements that refer to an object
// already destroyed, and elements of other kinds (an array of materials, say) are skipped.

#include <string_view>

#include "korvex/host/runtime/action.h"

namespace korvex {

class DeactivateGameObjectsInArray final : public Action {
public:
    static constexpr std::string_view kClassName = "DeactivateGameObjectsInArray";

    ArrayParam gameObjects{Kind::GameObject};

    void describe(Fields& f) override;
    void on_enter() override;

    void DeactivateGameObjects();
};

}  // namespace korvex
