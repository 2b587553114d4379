#pragma once
// What the preference actions share: the store they use (plain or checked) and the key.

#include <optional>
#include <string>

#include "korvex/host/runtime/action.h"
#include "korvex/host/services/preference_store.h"

namespace korvex {

class PreferenceAction : public Action {
public:
    enum class Store { plain, checked };
    /// Members "plain" (the persistent store) and "checked" (the checksummed store).
    static const EnumType& store_type();
    /// The world's store of that choice.
    static PreferenceStore& store_of(BehaviourHost& world, Store store);

    TextParam key;
    Store store = Store::plain;

protected:
    /// Declares `key` and `store`.
    void describe_key_and_store(Fields& f);
    /// The key as UTF-8, or nothing (with an error line) when it is none.
    std::optional<std::string> key_text() const;
    PreferenceStore& chosen_store() const { return store_of(world(), store); }
};

}  // namespace korvex
