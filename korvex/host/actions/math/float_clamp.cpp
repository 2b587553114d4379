#include "korvex/host/actions/math/float_clamp.h"

#include <cmath>
#include <utility>

namespace korvex {

void FloatClamp::describe(Fields& f) {
    f.add("floatVariable", floatVariable, {.required = true, .help = "float variable to clamp in place"});
    f.add("minValue", minValue, {.required = true, .help = "the smallest value"});
    f.add("maxValue", maxValue, {.required = true, .help = "the largest value"});
    describe_every_frame(f);
}

void FloatClamp::run() {
    float lo = minValue.value(), hi = maxValue.value();
    if (lo > hi) std::swap(lo, hi);
    float v = floatVariable.value();
    if (!std::isnan(lo) && v < lo) v = lo;
    if (!std::isnan(hi) && v > hi) v = hi;
    floatVariable.set(v);
}

}  // namespace korvex
