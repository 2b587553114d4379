#pragma once
// A light: directional (lights the whole scene along the object's forward axis, +Z), point (in
// every direction from the object, out to its range) or spot (a cone along the forward axis, out
// to its range). The headless host draws nothing with it; behaviours fade and colour it, and the
// dump shows what they left.
//
//     Light& flash = *object.get_component<Light>();
//     flash.intensity = 4.0f;

#include "korvex/host/math/color.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/values/value.h"

namespace korvex {

class Light final : public Component {
public:
    static constexpr std::string_view kClassName = "Light";

    enum class Type { directional, point, spot };
    /// Members "directional", "point", "spot".
    static const EnumType& type_type();

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    void check_fields(std::vector<FieldProblem>& problems) const override;

    Type type = Type::point;
    /// Brightness, a multiplier of the colour; 0 or more (0: off).
    float intensity = 1.0f;
    /// Linear RGB; alpha is unused.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Point and spot lights: how far the light reaches, in world units, 0 or more.
    float range = 10.0f;
    /// Spot lights: the cone's full opening angle in degrees, above 0 and at most 179.
    float spot_angle = 30.0f;
};

}  // namespace korvex
