#include "korvex/host/actions/math/random_float.h"

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/runtime/scene_random.h"

namespace korvex {

void RandomFloat::describe(Fields& f) {
    f.add("minValue", minValue, {.required = true, .help = "the smallest value"});
    f.add("maxValue", maxValue, {.required = true, .help = "the bound the number stays below"});
    f.add("storeResult", storeResult, {.required = true, .help = "float variable that receives the number"});
    describe_every_frame(f);
}

void RandomFloat::run() { storeResult.set(world().random().range(minValue.value(), maxValue.value())); }

}  // namespace korvex
