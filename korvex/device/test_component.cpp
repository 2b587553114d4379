#include "korvex/device/test_component.h"

#include "korvex/host/core/null_reference_error.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"

namespace korvex {

void TestComponent::describe_state(Fields& fields) {
    fields.add("testObject", testObject, {.help = "the object asked for a component; nothing sets it, so none"});
}

void TestComponent::on_start() {
    Log& log = world().log();
    log.info("Captured Log");
    log.warning("Captured Warning");
    log.error("Captured Error");
    GameObject* g = testObject.get();
    if (!g) throw NullReferenceError("TestComponent.testObject is none");
    (void)g->get_component<Component>();
}

}  // namespace korvex
