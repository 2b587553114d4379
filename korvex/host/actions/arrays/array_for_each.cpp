#include "korvex/host/actions/arrays/array_for_each.h"

namespace korvex {

void ArrayForEach::describe(Fields& f) {
    describe_array(f, "array to visit");
    value.describe(f, ElementSlots::Role::output);
    f.add("storeIndex", storeIndex, {.help = "int variable that receives the element's index"});
    f.add("loopEvent", loopEvent, {.required = true, .help = "sent after an element was delivered"});
    f.add("finishedEvent", finishedEvent, {.required = true, .help = "sent when there are no more elements"});
}

void ArrayForEach::on_enter() {
    const Array& a = array.array();
    if (next_index_ >= 0 && static_cast<std::size_t>(next_index_) < a.size()) {
        const auto i = static_cast<std::size_t>(next_index_);
        value.write(a.at(i), false);
        if (!storeIndex.is_none()) storeIndex.set(next_index_);
        ++next_index_;
        send_event(loopEvent);
    } else {
        next_index_ = 0;
        send_event(finishedEvent);
    }
    finish();
}

}  // namespace korvex
