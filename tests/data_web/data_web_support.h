#pragma once
// What the data and web tests share: a registry with the host's and this subsystem's classes.

#include "korvex/data_web/register_data_web.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"

namespace korvex::test {

inline const Registry& data_web_registry() {
    static const Registry registry = [] {
        Registry r;
        register_host(r);
        register_data_web(r);
        return r;
    }();
    return registry;
}

}  // namespace korvex::test
