/*
 * Converts runtime values to JSON for inspection output, from single floats up to whole component
 * fields. The variable and field converters unwrap arrays, bindings and none, then hand single
 * values to the scalar converter, which sends its floats through one rounding helper so that they
 * print alike. An optional namer travels down the field path and decides how object references are
 * written. Nothing is kept between calls.
 */
#include "korvex/host/inspect/value_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "korvex/host/scene/game_object.h"

namespace korvex {

// Goes through the shortest decimal text that reads back as the same float. A plain cast would
// turn 0.1f into 0.10000000149011612, while the text "0.1" parses to the double that prints as
// 0.1.
double float_json(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);  // nlohmann writes null for these
    char buf[32];
    // to_chars writes no terminator and strtod needs one, so the last byte of the buffer is held
    // back for it.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

// Infinities become strings because a JSON number can't hold them; NaN still falls through and is
// written as null.
nlohmann::ordered_json extended_float_json(float f) {
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    return float_json(f);
}

nlohmann::ordered_json vector2_json(Vector2 v) {
    return nlohmann::ordered_json::array({extended_float_json(v.x), extended_float_json(v.y)});
}

// Rounds to six decimals, so accumulated error disappears: 0.30000000000000004 becomes 0.3.
double time_json(double t) { return std::round(t * 1e6) / 1e6; }

nlohmann::ordered_json scalar_json(const Scalar& value, const ObjectNamer* namer) {
    using J = nlohmann::ordered_json;
    struct Visitor {
        const ObjectNamer* namer;
        J operator()(const Text& t) const { return t.is_none() ? J(nullptr) : J(t.to_utf8()); }
        J operator()(int i) const { return i; }
        J operator()(float f) const { return float_json(f); }
        J operator()(bool b) const { return b; }
        J operator()(const Vector3& v) const { return J::array({float_json(v.x), float_json(v.y), float_json(v.z)}); }
        J operator()(const Color& c) const {
            return J::array({float_json(c.r), float_json(c.g), float_json(c.b), float_json(c.a)});
        }
        J operator()(const ObjectRef& r) const {
            const GameObject* g = r.get();
            // A reference that yields no object becomes null, so the namer is only called with a
            // live pointer.
            if (!g) return nullptr;
            return namer ? (*namer)(*g) : J(g->name());
        }
        J operator()(const AssetRef& a) const { return a ? J(a->name) : J(nullptr); }
        J operator()(const MaterialRef& m) const { return m ? J(m->name) : J(nullptr); }
        J operator()(const EnumValue& e) const {
            // The name is used when the type is known and has one for this value; otherwise the
            // bare number is written.
            if (e.type)
                if (const std::string* n = e.type->name_of(e.value)) return *n;
            return e.value;
        }
    };
    return std::visit(Visitor{namer}, value);
}

nlohmann::ordered_json variable_json(const Variable& v) {
    if (!v.is_array()) return scalar_json(v.value());
    auto arr = nlohmann::ordered_json::array();
    for (const Scalar& s : v.array().items()) arr.push_back(scalar_json(s));
    return arr;
}

namespace {

using Json = nlohmann::ordered_json;

template <class T>
Json param_json(const Param<T>& p, const EnumType* enum_type, const ObjectNamer* namer) {
    // The binding is tested first, so a bound parameter shows its variable's name and not a value.
    if (p.is_bound()) return Json{{"var", p.variable()->name()}};
    if (p.is_none()) return nullptr;
    // An enum value without a type of its own borrows the field's, so that it can still print as a
    // name.
    if constexpr (std::is_same_v<T, EnumValue>)
        if (!p.value().type) return scalar_json(Scalar(EnumValue{enum_type, p.value().value}), namer);
    return scalar_json(Scalar(p.value()), namer);
}

/// Masks every value of a secret field; null (none) stays, and arrays keep their length.
Json masked(const Json& j) {
    if (j.is_null()) return nullptr;
    if (j.is_array()) {
        Json out = Json::array();
        for (const Json& item : j) out.push_back(masked(item));
        return out;
    }
    // An object such as {"var": "x"} lands here too, so a bound secret hides its variable name.
    // For example, [null, "a"] becomes [null, kSecretJson].
    return kSecretJson;
}

}  // namespace

nlohmann::ordered_json field_json(const FieldInfo& f, const ObjectNamer* namer) {
    // The type of the target picks one branch at compile time, and the order of the branches
    // matters where a type could satisfy several tests.
    Json j = std::visit(
        [&](auto target) -> Json {
            using P = decltype(target);
            if constexpr (std::is_same_v<P, EnumField>) {
                return scalar_json(Scalar(EnumValue{target.type, target.value()}), namer);
            } else {
                using T = std::remove_pointer_t<P>;
                if constexpr (std::is_same_v<T, ArrayParam>) {
                    if (target->variable()) return Json{{"var", target->variable()->name()}};
                    if (target->is_none()) return nullptr;
                    Json out = Json::array();
                    for (const Scalar& s : target->array().items()) out.push_back(scalar_json(s, namer));
                    return out;
                } else if constexpr (std::is_same_v<T, Vector2>) {
                    // Handled apart because the visitor in scalar_json has no case for Vector2;
                    // infinite components come out as strings here.
                    return vector2_json(*target);
                } else if constexpr (std::is_same_v<T, EventParam>) {
                    return target->is_none() ? Json(nullptr) : Json(target->name());
                } else if constexpr (std::is_same_v<T, OwnerParam>) {
                    if (target->mode == OwnerParam::Mode::Owner) return "owner";
                    return param_json(target->object, nullptr, namer);
                } else if constexpr (requires { param_json(*target, f.enum_type, namer); }) {
                    return param_json(*target, f.enum_type, namer);
                } else if constexpr (std::is_same_v<T, std::vector<EventParam>>) {
                    Json out = Json::array();
                    for (const EventParam& e : *target) out.push_back(e.is_none() ? Json(nullptr) : Json(e.name()));
                    return out;
                } else if constexpr (requires { param_json((*target)[0], f.enum_type, namer); }) {
                    // Lists of parameters must be caught before the begin() test below, which they
                    // would also satisfy, so that bound and none items are written as such.
                    Json out = Json::array();
                    for (const auto& p : *target) out.push_back(param_json(p, f.enum_type, namer));
                    return out;
                } else if constexpr (requires { target->begin(); }) {
                    Json out = Json::array();
                    for (const auto& v : *target) out.push_back(scalar_json(Scalar(v), namer));
                    return out;
                } else {
                    return scalar_json(Scalar(*target), namer);
                }
            }
        },
        f.target);
    // Masking runs on the finished JSON, so it covers every branch above, whatever the field's
    // type.
    return f.secret ? masked(j) : j;
}

}  // namespace korvex
