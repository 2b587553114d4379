/*
 * Refreshes a public field from the memory service at every update; GetAllocatedMemory queries the
 * service at the moment of the call instead.
 */
#include "korvex/device/ram_usage.h"

#include "korvex/host/scene/scene_host.h"
#include "korvex/host/services/memory_statistics.h"
#include "korvex/host/services/service_table.h"

namespace korvex {

static_assert(RAMUsage::kBytesToMebibytes == 0x1p-20f, "the factor is exactly 2^-20 as a float");

void RAMUsage::describe(Fields& fields) {
    fields.add("currentRAMUsage", currentRAMUsage,
               {.help = "memory in use in mebibytes as of this frame; an authored value lasts until the first frame"});
}

void RAMUsage::on_update() { currentRAMUsage = GetAllocatedMemory(); }

float RAMUsage::GetAllocatedMemory() const {
    const std::int64_t bytes = host().services().get<MemoryStatistics>().allocated_bytes();
    // Scaling by a power of two adds no rounding here, though the conversion to float can round
    // counts above 2^24. 3,145,728 bytes give exactly 3.0.
    return static_cast<float>(bytes) * kBytesToMebibytes;
}

}  // namespace korvex
