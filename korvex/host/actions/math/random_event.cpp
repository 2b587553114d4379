#include "korvex/host/actions/math/random_event.h"

#include <cmath>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/runtime/scene_random.h"

namespace korvex {

namespace {
float weight_at(const std::vector<FloatParam>& weights, std::size_t i) {
    if (i >= weights.size() || weights[i].is_none()) return 1.0f;
    const float w = weights[i].value();
    return std::isfinite(w) && w > 0.0f ? w : 0.0f;
}
}  // namespace

void RandomEvent::describe(Fields& f) {
    f.add("events", events, {.required = true, .help = "the events to choose from"});
    f.add("weights", weights, {.help = "the weight of each event, in order; missing ones weigh 1"});
}

void RandomEvent::on_enter() {
    finish();
    double total = 0.0;
    for (std::size_t i = 0; i < events.size(); ++i) total += weight_at(weights, i);
    if (!(total > 0.0) || !std::isfinite(total)) {
        log_warning("no event can be chosen: every weight is 0");
        return;
    }
    // One draw over the sum of the weights, walked through in order.
    const double r = static_cast<double>(world().random().next()) / 4294967296.0 * total;
    double sum = 0.0;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const float w = weight_at(weights, i);
        if (w <= 0.0f) continue;
        chosen = i;
        sum += w;
        if (r < sum) break;
    }
    send_event(events[chosen]);
}

}  // namespace korvex
