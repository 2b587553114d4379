#pragma once
// Removes the element at an index and commits the change; an index that is no element's changes
// nothing, logs an error and sends outOfRangeEvent.

#include "korvex/host/actions/arrays/array_action.h"

namespace korvex {

class ArrayRemoveAt final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArrayRemoveAt";

    IntParam index{0};
    EventParam outOfRangeEvent;

    void describe(Fields& f) override {
        describe_array(f, "array to remove from");
        f.add("index", index, {.required = true, .help = "index of the element to remove"});
        f.add("outOfRangeEvent", outOfRangeEvent, {.help = "sent when the index is no element's"});
    }
    void on_enter() override {
        if (check_index(index.value(), false, outOfRangeEvent)) {
            array.array().erase(static_cast<std::size_t>(index.value()));
            array.array().commit();
        }
        finish();
    }
};

}  // namespace korvex
