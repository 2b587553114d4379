#pragma once
// Tests whether two game object values are the same object, into a bool and as equalEvent or
// notEqualEvent, once or every frame. None equals none; a destroyed object reads as none.

#include "korvex/host/runtime/action.h"

namespace korvex {

class CompareObjects final : public Action {
public:
    static constexpr std::string_view kClassName = "CompareObjects";

    GameObjectParam gameObject1;
    GameObjectParam gameObject2;
    BoolParam storeResult;
    EventParam equalEvent;
    EventParam notEqualEvent;
    bool everyFrame = false;

    void describe(Fields& f) override {
        f.add("gameObject1", gameObject1, {.required = true, .help = "first object"});
        f.add("gameObject2", gameObject2, {.required = true, .help = "second object"});
        f.add("storeResult", storeResult, {.help = "bool variable that receives whether they are the same"});
        f.add("equalEvent", equalEvent, {.help = "sent when they are the same object (or both none)"});
        f.add("notEqualEvent", notEqualEvent, {.help = "sent when they differ"});
        f.add("everyFrame", everyFrame, {.help = "compare again every frame"});
    }
    void on_enter() override {
        compare();
        if (!everyFrame) finish();
    }
    void on_update() override { compare(); }

private:
    void compare() {
        const bool same = gameObject1.value().get() == gameObject2.value().get();
        if (!storeResult.is_none()) storeResult.set(same);
        send_event(same ? equalEvent : notEqualEvent);
    }
};

}  // namespace korvex
