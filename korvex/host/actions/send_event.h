#pragma once
// Sends an event to this machine, to the machine on a game object, or to every machine; at once or
// after a delay in seconds of frame time. With a delay the action stays unfinished until it sends.

#include "korvex/host/runtime/action.h"

namespace korvex {

class SendEvent final : public Action {
public:
    static constexpr std::string_view kClassName = "SendEvent";

    enum class Target { ownMachine, gameObject, broadcast };
    /// Members "ownMachine", "gameObject", "broadcast".
    static const EnumType& target_type();

    EventParam sendEvent;
    /// Seconds of frame time; 0 or less sends in the enter hook.
    FloatParam delay{0.0f};
    Target target = Target::ownMachine;
    /// With target gameObject: the object whose machine gets the event.
    GameObjectParam gameObject;
    /// With target gameObject: the machine's name; none or empty picks the object's first machine.
    TextParam machineName;
    /// When given, written to the shared event data before the event is sent.
    VectorParam eventData;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

private:
    void send();
    double due_ = 0.0;
};

}  // namespace korvex
