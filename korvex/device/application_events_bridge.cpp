#include "korvex/device/application_events_bridge.h"

#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

void ApplicationEventsBridge::on_application_quit() { world().broadcast(kQuitEvent); }

void ApplicationEventsBridge::on_application_pause(bool /*paused*/) { world().broadcast(kPauseEvent); }

void ApplicationEventsBridge::on_application_focus(bool /*focused*/) { world().broadcast(kFocusEvent); }

}  // namespace korvex
