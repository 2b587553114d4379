#include "korvex/host/actions/math/float_lerp.h"

#include <algorithm>

namespace korvex {

void FloatLerp::describe(Fields& f) {
    f.add("fromValue", fromValue, {.required = true, .help = "the value at amount 0"});
    f.add("toValue", toValue, {.required = true, .help = "the value at amount 1"});
    f.add("amount", amount, {.required = true, .help = "how far from fromValue to toValue, 0 to 1"});
    f.add("unclamped", unclamped, {.help = "let the amount run below 0 and above 1 (extrapolate)"});
    f.add("storeResult", storeResult, {.required = true, .help = "float variable that receives the value"});
    describe_every_frame(f);
}

void FloatLerp::run() {
    float t = amount.value();
    if (!unclamped) t = std::clamp(t, 0.0f, 1.0f);
    const float a = fromValue.value(), b = toValue.value();
    // Exact at both ends: a + (b - a) * 1 can miss b by rounding.
    storeResult.set(t == 1.0f ? b : a + (b - a) * t);
}

}  // namespace korvex
