#pragma once
// What the spatial tests share: a registry with the host's and this subsystem's classes.

#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/spatial/register_spatial.h"

namespace korvex::test {

inline const Registry& spatial_registry() {
    static const Registry registry = [] {
        Registry r;
        register_host(r);
        register_spatial(r);
        return r;
    }();
    return registry;
}

}  // namespace korvex::test
