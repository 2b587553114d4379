// Scalable render buffers: the factors from the settings, resizing with clamping and a warning for
// factors out of range, NaN refused, and the buffers in the dump.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/behaviour_world.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

TEST(RenderBuffersTest, ResizingClampsIntoRangeAndRefusesNaNWithAWarning) {
    struct Case {
        float width, height;
        float expected_width, expected_height;
        int warnings;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, 0},  // full size stays full size
        {0.5f, 0.25f, 0.5f, 0.25f, 0},  {0.01f, 1.0f, 0.01f, 1.0f, 0}, {1.5f, 2.0f, 1.0f, 1.0f, 2},  // above 1: full size
        {0.0f, -3.0f, 0.01f, 0.01f, 2},  // 0 and below: the smallest factor
        {nan, 0.5f, 0.8f, 0.5f, 1},      // NaN keeps the factor it had
    };
    for (const Case& c : cases) {
        World world(host_registry(), WorldSettings{.render_width_factor = 0.8f, .render_height_factor = 0.8f});
        world.resize_render_buffers(c.width, c.height);
        EXPECT_EQ(world.render_buffers().width_factor(), c.expected_width) << c.width;
        EXPECT_EQ(world.render_buffers().height_factor(), c.expected_height) << c.height;
        EXPECT_EQ(static_cast<int>(world.log().count(LogLevel::Warning)), c.warnings) << c.width << " " << c.height;
    }
}

TEST(RenderBuffersTest, SettingsGiveTheStartingFactorsAndTheDumpShowsTheBuffers) {
    World world(host_registry());
    const char* ok = R"({"format": "korvex-scene", "version": 1,
        "settings": {"screen_width": 1000, "screen_height": 500, "render_width_factor": 0.333, "render_height_factor": 1}})";
    ASSERT_TRUE(load_scene_text(ok, "ok.json", world).ok());
    EXPECT_EQ(world.render_buffers().width_factor(), 0.333f);
    const std::string dump = dump_world(world);
    EXPECT_NE(dump.find(R"("render_buffers": {
    "width_factor": 0.333,
    "height_factor": 1.0,
    "width": 333,
    "height": 500
  })"),
              std::string::npos)
        << dump;

    const char* bad = R"({"format": "korvex-scene", "version": 1,
        "settings": {"render_width_factor": 0, "render_height_factor": 1.01}})";
    World other(host_registry());
    const LoadResult r = load_scene_text(bad, "bad.json", other);
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0].path, "/settings/render_width_factor");
    EXPECT_EQ(r.errors[1].path, "/settings/render_height_factor");
    EXPECT_NE(r.errors[0].message.find("from 0.01 to 1"), std::string::npos) << r.errors[0].message;
    EXPECT_THROW(World(host_registry(), WorldSettings{.render_width_factor = std::nanf("")}), std::invalid_argument);
}

}  // namespace
}  // namespace korvex::test
