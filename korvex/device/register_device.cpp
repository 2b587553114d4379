#include "korvex/device/register_device.h"

#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_device(Registry& registry) {
    (void)registry;
}

}  // namespace korvex
