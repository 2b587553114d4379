#include "korvex/host/actions/math/random_int.h"

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/runtime/scene_random.h"

namespace korvex {

void RandomInt::describe(Fields& f) {
    f.add("minValue", minValue, {.required = true, .help = "the smallest value"});
    f.add("maxValue", maxValue, {.required = true, .help = "the largest value, included"});
    f.add("storeResult", storeResult, {.required = true, .help = "int variable that receives the number"});
    describe_every_frame(f);
}

void RandomInt::run() { storeResult.set(world().random().range(minValue.value(), maxValue.value())); }

}  // namespace korvex
