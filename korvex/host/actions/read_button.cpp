#include "korvex/host/actions/read_button.h"

#include "korvex/host/input.h"
#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

const EnumType& ReadButton::check_type() {
    // The numbers must follow the order of Check.
    static const EnumType type{"ButtonCheck", {{"held", 0}, {"pressed", 1}, {"released", 2}}};
    return type;
}

void ReadButton::describe(Fields& f) {
    f.add("buttonName", buttonName,
          {.required = true, .help = "a button declared in the scene's settings \"buttons\"", .button = true});
    f.add("check", check, check_type(), {.help = "held, pressed (went down this frame) or released (went up this frame)"});
    f.add("storeResult", storeResult, {.help = "bool variable that receives the result"});
    f.add("trueEvent", trueEvent, {.help = "sent when the result is true"});
    f.add("falseEvent", falseEvent, {.help = "sent when the result is false"});
    f.add("everyFrame", everyFrame, {.help = "read again every frame"});
}

void ReadButton::on_enter() {
    // Cleared before the first read so that each entry can report an undeclared name again.
    reported_ = false;
    read();
    if (!everyFrame) finish();
}

void ReadButton::read() {
    const Input& input = world().input();
    const std::string name = buttonName.value().to_utf8();
    // A host that declares no buttons (an engine writing Input itself) accepts every name.
    if (!input.declared_buttons().empty() && !input.is_declared(name)) {
        // Only the message is limited to once; the read below still runs and an event is still
        // sent.
        if (!reported_) log_error("undeclared button \"" + name + "\" (declare it in the settings' \"buttons\")");
        reported_ = true;
    }
    bool result = false;
    switch (check) {
        case Check::held: result = input.button(name); break;
        case Check::pressed: result = input.button_down(name); break;
        case Check::released: result = input.button_up(name); break;
    }
    // Stored before the event goes out, so the variable is already up to date when the event is
    // sent.
    if (!storeResult.is_none()) storeResult.set(result);
    send_event(result ? trueEvent : falseEvent);
}

}  // namespace korvex
