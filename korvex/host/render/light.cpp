/*
 * Binds the light's members to named fields, two of them with a declared minimum, and checks the
 * range of the spot angle separately.
 */
#include "korvex/host/render/light.h"

#include <cstdio>
#include <string>

namespace korvex {

// The enum is built on the first call and shared by later ones; its numbers must match the order
// of Light::Type.
const EnumType& Light::type_type() {
    static const EnumType type{"LightType", {{"directional", 0}, {"point", 1}, {"spot", 2}}};
    return type;
}

void Light::describe(Fields& fields) {
    fields.add("type", type, type_type(), {.help = "directional, point or spot"});
    fields.add("intensity", intensity, {.help = "brightness, a multiplier of the colour; 0 or more", .min = 0.0});
    fields.add("color", color, {.help = "linear RGB"});
    fields.add("range", range, {.help = "point and spot: how far the light reaches in world units", .min = 0.0});
    fields.add("spotAngle", spot_angle, {.help = "spot: the cone's full angle in degrees, above 0 and at most 179"});
}

// The comparison is negated so that NaN is reported too; 179 passes, 0 does not.
void Light::check_fields(std::vector<FieldProblem>& problems) const {
    // Intensity and range have their lower bound declared; the loader refuses values below it.
    if (!(spot_angle > 0.0f && spot_angle <= 179.0f)) {
        char got[32];
        std::snprintf(got, sizeof got, "%g", static_cast<double>(spot_angle));
        problems.push_back({"spotAngle", std::string("expected an angle above 0 and at most 179 degrees, got ") + got});
    }
}

}  // namespace korvex
