#pragma once
// A component with no fields and nothing to do: its hooks are empty, so the frame passes skip it.
// Scenes may carry it; it changes nothing.

#include <string_view>

#include "korvex/host/scene/component.h"

namespace korvex {

class HashTableSortKeysfromValues final : public Component {
public:
    static constexpr std::string_view kClassName = "HashTableSortKeysfromValues";

    unsigned passes() const override { return 0; }
};

}  // namespace korvex
