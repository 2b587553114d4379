#include "korvex/host/actions/preference_action.h"

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/preference_store.h"

namespace korvex {

const EnumType& PreferenceAction::store_type() {
    // The numbers must match the order of Store, plain 0 and checked 1.
    static const EnumType type{"PreferenceStore", {{"plain", 0}, {"checked", 1}}};
    return type;
}

PreferenceStore& PreferenceAction::store_of(BehaviourHost& world, Store store) {
    if (store == Store::checked) return world.checked_preferences();
    return world.preferences();
}

void PreferenceAction::describe_key_and_store(Fields& f) {
    f.add("key", key, {.required = true, .help = "preference key"});
    f.add("store", store, store_type(), {.help = "plain (the persistent store) or checked (the checksummed store)"});
}

std::optional<std::string> PreferenceAction::key_text() const {
    const Text& k = key.value();
    // Only none is refused here; an empty key is passed on as empty text.
    if (k.is_none()) {
        log_error("the preference key is none");
        return std::nullopt;
    }
    return k.to_utf8();
}

}  // namespace korvex
