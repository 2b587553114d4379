#pragma once
// Reads whether an object's AnimationPlayer is playing (a given clip, or any), into a bool and as
// trueEvent or falseEvent, once or every frame. No player reads as not playing, with an error.

#include "korvex/host/actions/animation/player_action.h"

namespace korvex {

class IsAnimationPlaying final : public PlayerAction {
public:
    static constexpr std::string_view kClassName = "IsAnimationPlaying";

    /// None or empty: any clip.
    TextParam clip;
    BoolParam storeResult;
    EventParam trueEvent;
    EventParam falseEvent;
    bool everyFrame = false;

    void describe(Fields& f) override;
    void on_enter() override;
    void on_update() override { read(); }

private:
    void read();
};

}  // namespace korvex
