#pragma once
// The base of the array actions: the array parameter (of any element kind) and the wording of
// their messages.

#include <string>

#include "korvex/host/actions/arrays/element_slots.h"
#include "korvex/host/runtime/action.h"

namespace korvex {

class ArrayAction : public Action {
public:
    ArrayParam array{Kind::Int};

protected:
    void describe_array(Fields& f, std::string_view help) {
        f.add("array", array, {.required = true, .help = help, .any_element = true});
    }
    /// "array \"list\"", or "the constant array".
    std::string array_label() const;
    /// For an array bound to a variable: a problem when the slot of its element kind is not set.
    void check_slot(const ElementSlots& slots, std::vector<ParamProblem>& problems) const;
    /// Whether `index` is an element's (or, with `end_allowed`, the end); otherwise logs an error
    /// naming the index and the size, and sends `outOfRange`.
    bool check_index(int index, bool end_allowed, const EventParam& outOfRange);
};

}  // namespace korvex
