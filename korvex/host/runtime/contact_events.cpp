#include "korvex/host/runtime/contact_events.h"

#include <algorithm>

#include "korvex/host/runtime/state_machine.h"

namespace korvex {

bool is_runtime_event(std::string_view event) {
    return event == kFinishedEvent || std::find(kContactEvents.begin(), kContactEvents.end(), event) != kContactEvents.end();
}

}  // namespace korvex
