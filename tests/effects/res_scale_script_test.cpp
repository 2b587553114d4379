// ResScaleScript resizes the render buffers before its first frame, with the world's clamping.

#include <gtest/gtest.h>

#include "effects_support.h"
#include "korvex/effects/res_scale_script.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

// Each case gets its own world, so warning counts start afresh; one step applies the fields, and a
// second step after a field change shows that they are not read again.
TEST(ResScaleScriptTest, SetsTheRenderBufferFactorsBeforeTheFirstFrame) {
    struct Case {
        float width, height, expected_width, expected_height;
        unsigned warnings;
    };
    // The last case is out of range on both axes: width 2 ends as 1, height 0 as 0.01, and two
    // warnings are logged.
    const Case cases[] = {{1, 1, 1, 1, 0}, {0.5f, 0.75f, 0.5f, 0.75f, 0}, {2, 0, 1, 0.01f, 2}};
    for (const Case& c : cases) {
        // The starting 0.9 matches no expected factor, so a script that did nothing would fail
        // every case.
        World world(effects_registry(), WorldSettings{.render_width_factor = 0.9f, .render_height_factor = 0.9f});
        auto& s = world.scene().create("Display").add_component<ResScaleScript>();
        s.WidthPercent = c.width;
        s.HeightPercent = c.height;
        EXPECT_EQ(world.render_buffers().width_factor(), 0.9f);  // not before its first frame
        world.step();
        EXPECT_EQ(world.render_buffers().width_factor(), c.expected_width);
        EXPECT_EQ(world.render_buffers().height_factor(), c.expected_height);
        EXPECT_EQ(world.log().count(LogLevel::Warning), c.warnings);
        // 0.3 is within range and differs from each expected width, so a second application would
        // show.
        s.WidthPercent = 0.3f;  // once only
        world.step();
        EXPECT_EQ(world.render_buffers().width_factor(), c.expected_width);
    }
}

}  // namespace
}  // namespace korvex::test
