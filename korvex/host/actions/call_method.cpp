#include "korvex/host/actions/call_method.h"

#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/methods.h"

namespace korvex {

void CallMethod::describe(Fields& f) {
    f.add("gameObject", gameObject, {.help = "the object whose components are called"});
    f.add("methodName", methodName, {.required = true, .help = "the published name of the method"});
    f.add("argument", argument, {.help = "a text handed to the method; none calls it without an argument"});
}

void CallMethod::on_enter() {
    const std::string name = methodName.value().to_utf8();
    GameObject* target = resolve(gameObject);
    if (!target) {
        log_error("game object is not set: method " + quote_outside(name) + " not called");
        finish();
        return;
    }
    // A method that throws leaves the action unfinished, as any failure inside a hook does.
    const MethodCall call = argument.is_none() ? call_method(*target, name) : call_method(*target, name, &argument.value());
    if (!call.ok()) log_error(call.problem);
    finish();
}

}  // namespace korvex
