#include "korvex/host/actions/math/vector_normalize.h"

#include <cmath>

namespace korvex {

void VectorNormalize::describe(Fields& f) {
    f.add("vectorVariable", vectorVariable,
          {.required = true, .help = "the vector; normalised in place without storeResult"});
    f.add("storeResult", storeResult, {.help = "vector variable that receives the unit vector; none: vectorVariable"});
    describe_every_frame(f);
}

void VectorNormalize::run() {
    const Vector3 v = vectorVariable.value();
    const float length = v.magnitude();
    const Vector3 unit = std::isfinite(length) && length > 1e-30f ? v / length : Vector3::zero();
    if (storeResult.is_none()) vectorVariable.set(unit);
    else storeResult.set(unit);
}

}  // namespace korvex
