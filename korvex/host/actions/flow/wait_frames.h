#pragma once
// Waits a number of frames, then sends finishEvent (when given) and finishes. Entered in frame F
// with frames N, it finishes in frame F + N; 0 finishes in the enter hook.

#include <cstdint>

#include "korvex/host/runtime/action.h"

namespace korvex {

class WaitFrames final : public Action {
public:
    static constexpr std::string_view kClassName = "WaitFrames";

    IntParam frames{1};
    EventParam finishEvent;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override;

private:
    void done();
    std::uint64_t due_ = 0;
};

}  // namespace korvex
