#pragma once
// What the data and web tests share: a registry with the host's and this subsystem's classes.

#include "common/behaviour_world.h"
#include "korvex/data_web/register_data_web.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"

namespace korvex::test {

inline const Registry& data_web_registry() { return suite_registry<register_data_web>(); }

}  // namespace korvex::test
