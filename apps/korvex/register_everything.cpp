#include "commands.h"
#include "korvex/host/register_host.h"

namespace korvex::cli {

void register_everything(Registry& registry) { register_host(registry); }

}  // namespace korvex::cli
