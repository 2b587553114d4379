#pragma once
// Waits a random number of seconds of frame time, drawn at each entry from the scene's seeded
// generator between minTime (included) and maxTime, then sends finishEvent (when given) and
// finishes. A draw of 0 finishes in the enter hook.

#include "korvex/host/runtime/action.h"

namespace korvex {

class RandomWait final : public Action {
public:
    static constexpr std::string_view kClassName = "RandomWait";

    FloatParam minTime{0.0f};
    FloatParam maxTime{1.0f};
    EventParam finishEvent;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;
    void describe_state(Fields& f) override { f.add("drawnTime", drawn_, {.help = "the seconds drawn at the entry"}); }

private:
    void done();
    float drawn_ = 0.0f;
    double due_ = 0.0;
};

}  // namespace korvex
