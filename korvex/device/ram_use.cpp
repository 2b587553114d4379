#include "korvex/device/ram_use.h"

#include "korvex/device/ram_usage.h"
#include "korvex/host/scene/game_object.h"

namespace korvex {

void RamUse::describe(Fields& f) {
    f.add("gameObject", gameObject, {.required = true, .help = "the object that carries the RAMUsage component"});
    f.add("ramUsage", ramUsage,
          {.help = "receives the component's figure in mebibytes", .unset_warning = "the figure is copied nowhere"});
}

void RamUse::describe_state(Fields& f) {
    f.add("ramUsageComponent", ramUsageObject_, {.help = "the object whose RAMUsage the last entry that found one kept"});
}

// The raw pointer cannot tell that its object is gone, so the reference decides whether it may be
// returned.
RAMUsage* RamUse::ramUsageComponent() const { return ramUsageObject_.present() ? ramUsageComponent_ : nullptr; }

void RamUse::DoGetRAMUsage() {
    RAMUsage* component = ramUsageComponent();
    if (!component) {
        log_error(kNoComponent);
        return;
    }
    ramUsage.set(component->currentRAMUsage);
}

void RamUse::on_enter() {
    if (GameObject* target = resolve(gameObject)) {
        ramUsageComponent_ = target->get_component<RAMUsage>();
        // A target that lacks the component clears the kept pair, so the earlier component is
        // forgotten and the copy logs an error.
        ramUsageObject_ = ramUsageComponent_ ? ObjectRef(target) : ObjectRef();
    }
    DoGetRAMUsage();
    finish();
}

}  // namespace korvex
