#include "korvex/effects/res_scale_script.h"

#include "korvex/host/runtime/behaviour_host.h"

namespace korvex {

void ResScaleScript::describe(Fields& fields) {
    fields.add("WidthPercent", WidthPercent, {.help = "width factor of the render buffers (a factor: 1 is full size)"});
    fields.add("HeightPercent", HeightPercent, {.help = "height factor of the render buffers (a factor: 1 is full size)"});
}

// With passes() returning 0, no later frame reads the factors again.
void ResScaleScript::on_start() { world().resize_render_buffers(WidthPercent, HeightPercent); }

}  // namespace korvex
