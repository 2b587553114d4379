#include "korvex/host/register_host.h"

#include "korvex/host/actions/set_int_value.h"
#include "korvex/host/registry.h"

namespace korvex {

void register_host(Registry& registry) {
    registry.add_action<SetIntValue>("Variables", "Sets an int variable to a value, once or every frame.");
}

}  // namespace korvex
