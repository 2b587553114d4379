// Lights from scene files: every field loads as written, and values a light cannot have are load
// errors at the field's path.

#include <gtest/gtest.h>

#include <string>

#include "common/behaviour_world.h"
#include "korvex/host/register_host.h"
#include "korvex/host/render/light.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

const Registry& registry() { return test::host_registry(); }

LoadResult load_light(World& w, const std::string& fields) {
    return load_scene_text(R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Lamp",
        "components": [{"class": "Light", "fields": {)" +
                               fields + "}}]}]}",
                           "light.json", w);
}

TEST(LightTest, LoadsItsFieldsAndRefusesValuesALightCannotHave) {
    World w(registry());
    const LoadResult ok =
        load_light(w, R"("type": "spot", "intensity": 4, "color": [1, 0.5, 0], "range": 12, "spotAngle": 45)");
    ASSERT_TRUE(ok.ok()) << ok.errors.front().to_string();
    const Light& light = *w.scene().find("Lamp")->get_component<Light>();
    EXPECT_EQ(light.type, Light::Type::spot);
    EXPECT_EQ(light.intensity, 4.0f);
    EXPECT_EQ(light.color, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(light.range, 12.0f);
    EXPECT_EQ(light.spot_angle, 45.0f);

    const struct {
        const char* fields;
        const char* error;
    } cases[] = {
        {R"("type": "area")", "/fields/type: "},
        {R"("intensity": -1)", "/fields/intensity: "},
        {R"("range": -0.5)", "/fields/range: "},
        {R"("spotAngle": 0)", "/fields/spotAngle: expected an angle above 0 and at most 179 degrees, got 0"},
        {R"("spotAngle": 180)", "/fields/spotAngle: expected an angle above 0 and at most 179 degrees, got 180"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        World fresh(registry());
        const LoadResult bad = load_light(fresh, c.fields);
        ASSERT_FALSE(bad.ok());
        const std::string error = bad.errors.front().to_string();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find(".000000"), std::string::npos) << error;  // numbers as written, not padded
    }
}

}  // namespace
}  // namespace korvex
