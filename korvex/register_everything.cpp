#include "korvex/register_everything.h"

#include "korvex/data_web/register_data_web.h"
#include "korvex/device/register_device.h"
#include "korvex/effects/register_effects.h"
#include "korvex/hierarchy/register_hierarchy.h"
#include "korvex/host/register_host.h"
#include "korvex/protected_storage/register_protected_storage.h"
#include "korvex/spatial/register_spatial.h"

namespace korvex {

void register_everything(Registry& registry) {
    register_host(registry);
    register_protected_storage(registry);
    register_data_web(registry);
    register_spatial(registry);
    register_hierarchy(registry);
    register_effects(registry);
    register_device(registry);
}

}  // namespace korvex
