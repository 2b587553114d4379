#pragma once
// Hands an array's elements to the state machine one per entry of its state, for a loop of states
// that visits each in turn: each entry delivers the next element (into the value slot of the
// array's kind, and its index into storeIndex) and sends loopEvent; the entry after the last
// element sends finishedEvent, and the next entry starts again from the first. An empty array
// sends finishedEvent at once. The array is read at each entry, so elements removed during the
// loop end it early and elements added are visited. Always finishes in the enter hook.

#include "korvex/host/actions/arrays/array_action.h"
#include "korvex/host/actions/arrays/element_slots.h"

namespace korvex {

class ArrayForEach final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayForEach";

    ElementSlots value;
    IntParam storeIndex;
    EventParam loopEvent;
    EventParam finishedEvent;

    void describe(Fields& f) override;
    void on_enter() override;
    void describe_state(Fields& f) override { f.add("nextIndex", next_index_, {.help = "index of the next element"}); }

private:
    int next_index_ = 0;
};

}  // namespace korvex
