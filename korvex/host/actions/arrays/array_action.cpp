#include "korvex/host/actions/arrays/array_action.h"

#include <stdexcept>

#include "korvex/host/core/outside_text.h"

namespace korvex {

std::string ArrayAction::array_label() const {
    return array.variable() ? "array " + quote_outside(array.variable()->name()) : std::string("the constant array");
}

void ArrayAction::check_slot(const ElementSlots& slots, std::vector<ParamProblem>& problems) const {
    if (!array.variable()) return;
    try {
        (void)slots.read(array.element());
    } catch (const std::invalid_argument& e) {
        problems.push_back({"array", e.what()});
    }
}

bool ArrayAction::check_index(int index, bool end_allowed, const EventParam& outOfRange) {
    const auto size = static_cast<long long>(array.array().size());
    if (index >= 0 && (index < size || (end_allowed && index == size))) return true;
    log_error("index " + std::to_string(index) + " is outside " + array_label() + " (" + std::to_string(size) +
              (size == 1 ? " element)" : " elements)"));
    send_event(outOfRange);
    return false;
}

}  // namespace korvex
