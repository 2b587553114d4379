#pragma once
// JSON renderings of values for dumps and traces: floats in their shortest round-trip form, texts
// as UTF-8 (none as null), references by name.

#include <nlohmann/json.hpp>

#include "korvex/host/values/value.h"
#include "korvex/host/values/variable.h"

namespace korvex {

/// A float as the double nearest its shortest decimal form, so that 0.1f prints as 0.1.
double float_json(float f);
/// Frame time rounded to microseconds, so that sums of float steps print stably.
double time_json(double t);
nlohmann::ordered_json scalar_json(const Scalar& value);
nlohmann::ordered_json variable_json(const Variable& variable);

}  // namespace korvex
