#include "korvex/host/inspect/value_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "korvex/host/scene/game_object.h"

namespace korvex {

double float_json(float f) {
    if (!std::isfinite(f)) return static_cast<double>(f);  // nlohmann writes null for these
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

double time_json(double t) { return std::round(t * 1e6) / 1e6; }

nlohmann::ordered_json scalar_json(const Scalar& value) {
    using J = nlohmann::ordered_json;
    struct Visitor {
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
            return g ? J(g->name()) : J(nullptr);
        }
        J operator()(const AssetRef& a) const { return a ? J(a->name) : J(nullptr); }
        J operator()(const MaterialRef& m) const { return m ? J(m->name) : J(nullptr); }
        J operator()(const EnumValue& e) const {
            if (e.type)
                if (const std::string* n = e.type->name_of(e.value)) return *n;
            return e.value;
        }
    };
    return std::visit(Visitor{}, value);
}

nlohmann::ordered_json variable_json(const Variable& v) {
    if (!v.is_array()) return scalar_json(v.value());
    auto arr = nlohmann::ordered_json::array();
    for (const Scalar& s : v.array().items()) arr.push_back(scalar_json(s));
    return arr;
}

}  // namespace korvex
