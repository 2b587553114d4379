#include "korvex/data_web/register_data_web.h"

#include "korvex/host/registry.h"

namespace korvex {

void register_data_web(Registry& /*registry*/) {}

}  // namespace korvex
