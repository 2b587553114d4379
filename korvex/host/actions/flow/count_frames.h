#pragma once
// Counts the frames since its state was entered into an int variable: 0 in the frame of the entry,
// then one more each frame, while the state is active. With finishAt above 0 it sends
// finishEvent and finishes when the count reaches it.

#include <cstdint>

#include "korvex/host/runtime/action.h"

namespace korvex {

class CountFrames final : public Action {
public:
    static constexpr std::string_view kClassName = "CountFrames";

    IntParam storeResult;
    IntParam finishAt{0};
    EventParam finishEvent;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { count(); }

private:
    void count();
    std::uint64_t entered_ = 0;
};

}  // namespace korvex
