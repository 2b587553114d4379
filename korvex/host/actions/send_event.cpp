#include "korvex/host/actions/send_event.h"

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"

namespace korvex {

namespace {
// Frame times are sums of float steps; a delay that is over up to this much rounding counts as over
// (the same rule as a routine's seconds wait).
constexpr double kTimeTolerance = 1e-6;
}  // namespace

const EnumType& SendEvent::target_type() {
    // The numbers match the order of the Target enumerators, so a new target needs its place in
    // both.
    static const EnumType type{"SendEventTarget", {{"ownMachine", 0}, {"gameObject", 1}, {"broadcast", 2}}};
    return type;
}

void SendEvent::describe(Fields& f) {
    f.add("sendEvent", sendEvent, {.required = true, .help = "event to send"});
    f.add("delay", delay, {.help = "seconds of frame time to wait first; 0 sends at once"});
    f.add("target", target, target_type(), {.help = "ownMachine, gameObject (its machine) or broadcast (every machine)"});
    f.add("gameObject", gameObject, {.help = "object whose machine gets the event, with target gameObject"});
    f.add("machineName", machineName, {.help = "name of the object's machine; none: its first machine"});
    f.add("eventData", eventData, {.help = "vector put into the shared event data before sending; none: unchanged"});
}

void SendEvent::on_enter() {
    const float d = delay.value();
    // Written as a negated comparison so that a NaN delay also sends at once instead of producing
    // a due time that is never reached.
    if (!(d > 0.0f)) {
        send();
        return;
    }
    due_ = world().time() + static_cast<double>(d);
}

void SendEvent::on_update() {
    if (world().time() + kTimeTolerance >= due_) send();
}

void SendEvent::send() {
    finish();
    if (sendEvent.is_none()) return;
    BehaviourHost& w = world();
    if (!eventData.is_none()) w.event_data() = eventData.value();
    switch (target) {
        case Target::ownMachine: send_event(sendEvent); break;
        case Target::broadcast: w.broadcast(sendEvent.name()); break;
        case Target::gameObject: {
            GameObject* g = gameObject.value().get();
            if (!g) {
                log_error("game object is not set: event \"" + sendEvent.name() + "\" not sent");
                break;
            }
            const std::string machine = machineName.value().to_utf8();
            if (!w.send_event_to(*g, sendEvent.name(), machine))
                log_warning("\"" + g->name() + "\" has no running state machine" +
                            (machine.empty() ? std::string() : " named \"" + machine + "\"") + ": event \"" +
                            sendEvent.name() + "\" not sent");
            break;
        }
    }
}

}  // namespace korvex
