#include "korvex/effects/register_effects.h"

#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_effects(Registry& registry) {
    (void)registry;
}

}  // namespace korvex
