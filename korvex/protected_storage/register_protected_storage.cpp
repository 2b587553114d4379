#include "korvex/protected_storage/register_protected_storage.h"

#include "korvex/host/registry.h"

namespace korvex {

void register_protected_storage(Registry& /*registry*/) {}

}  // namespace korvex
