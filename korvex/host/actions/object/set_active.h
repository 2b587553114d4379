#pragma once
// Activates or deactivates an object itself; its descendants follow in the hierarchy.

#include "korvex/host/runtime/action.h"

namespace korvex {

class SetActive final : public Action {
public:
    static constexpr std::string_view kClassName = "SetActive";

    OwnerParam gameObject;
    BoolParam active{true};

    void describe(Fields& f) override {
        f.add("gameObject", gameObject, {.help = "the object to switch; owner: this machine's object"});
        f.add("active", active, {.required = true, .help = "true activates it, false deactivates it"});
    }
    void on_enter() override;
};

}  // namespace korvex
