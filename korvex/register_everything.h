#pragma once
// Registers every action and component class of Korvex: the host's and each subsystem's, as the
// runner offers them. An engine that wants only some subsystems calls their own register_*
// functions instead (docs/embedding.md).

#include "korvex/host/runtime/registry.h"

namespace korvex {

/// The host's classes (register_host), then protected storage, data and web, spatial queries,
/// hierarchy, effects and device, each subsystem's register function in turn.
void register_everything(Registry& registry);

}  // namespace korvex
