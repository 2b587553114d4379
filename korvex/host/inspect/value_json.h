#pragma once
// JSON renderings of values for dumps and traces: floats in their shortest round-trip form, texts
// as UTF-8 (none as null), references by name (or by path where the caller names objects).

#include <functional>
#include <nlohmann/json.hpp>

#include "korvex/host/values/fields.h"
#include "korvex/host/values/value.h"
#include "korvex/host/values/variable.h"

namespace korvex {

class GameObject;

/// How a rendering names a referenced scene object; without one, a reference gives the object's name.
using ObjectNamer = std::function<nlohmann::ordered_json(const GameObject&)>;

/// What a field declared secret shows instead of its value (none stays null).
inline constexpr const char* kSecretJson = "<secret>";

/// A float as the double nearest its shortest decimal form, so that 0.1f prints as 0.1. NaN and
/// the infinities pass through, and nlohmann writes them as null.
double float_json(float f);
/// Frame time rounded to microseconds, so that sums of float steps print stably.
double time_json(double t);
/// A two-component vector as [x, y]; an infinite component as the string "Infinity" or "-Infinity"
/// (the scene files' notation, as JSON has no infinity), NaN as null.
nlohmann::ordered_json vector2_json(Vector2 v);
/// One component in that notation.
nlohmann::ordered_json extended_float_json(float f);
nlohmann::ordered_json scalar_json(const Scalar& value, const ObjectNamer* namer = nullptr);
nlohmann::ordered_json variable_json(const Variable& variable);
/// A declared field's current value: a parameter bound to a variable as {"var": NAME}, none as
/// null, an event by its name, an owner parameter as "owner", lists as arrays, enumerations by
/// member name. A field declared secret gives kSecretJson for every value that is not none.
nlohmann::ordered_json field_json(const FieldInfo& field, const ObjectNamer* namer = nullptr);

}  // namespace korvex
