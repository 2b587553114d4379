#include "korvex/host/actions/resize_array.h"

#include <stdexcept>
#include <string>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/memory_budget.h"

namespace korvex {

void ResizeArray::on_enter() {
    const int n = newSize.value();
    if (n < 0) throw std::invalid_argument("array size " + std::to_string(n) + " is negative");
    Array& a = array.array();
    const auto size = static_cast<std::size_t>(n);
    // Growth is asked of the world's memory budget first: a size past it is refused, not allocated.
    if (size > a.size())
        world().services().get<MemoryBudget>().require(size - a.size(), sizeof(Scalar),
                                                       "ResizeArray to " + std::to_string(n) + " elements");
    a.resize(size);
    a.commit();
    finish();
}

}  // namespace korvex
