/*
 * Appends entries at the back, first dropping the front one when kCapacity is reached.
 */
#include "korvex/host/runtime/action_log.h"

namespace korvex {

void ActionLog::add(ActionLogEntry entry) {
    if (entries_.size() >= kCapacity) entries_.pop_front();
    entries_.push_back(std::move(entry));
}

}  // namespace korvex
