/*
 * Resizes an array variable to newSize on entry, commits the change and finishes.
 */
#include "korvex/host/actions/resize_array.h"

#include <stdexcept>
#include <string>

namespace korvex {

void ResizeArray::on_enter() {
    const int n = newSize.value();
    // Checked before the cast, which would turn -1 into a huge size.
    if (n < 0) throw std::invalid_argument("array size " + std::to_string(n) + " is negative");
    Array& a = array.array();
    a.resize(static_cast<std::size_t>(n));
    a.commit();
    finish();
}

}  // namespace korvex
