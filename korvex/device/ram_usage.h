#pragma once
// Tracks the memory in use: each frame it stores the allocated byte count of the world's
// MemoryStatistics service in mebibytes (units of 1,048,576 bytes). An authored value stands until
// the first frame update overwrites it.

#include <string_view>

#include "korvex/host/scene/component.h"

namespace korvex {

class RAMUsage final : public Component {
public:
    static constexpr std::string_view kClassName = "RAMUsage";
    /// 2^-20 as a single-precision float, by which the byte count is multiplied.
    static constexpr float kBytesToMebibytes = 9.536743e-7f;

    unsigned passes() const override { return kUpdatePass; }
    void describe(Fields& fields) override;
    void on_update() override;

    /// The allocated byte count, converted to a float, times kBytesToMebibytes; not stored.
    float GetAllocatedMemory() const;

    /// Memory in use in mebibytes, as of this frame's update.
    float currentRAMUsage = 0.0f;
};

}  // namespace korvex
