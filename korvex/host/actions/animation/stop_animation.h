#pragma once
// Stops an object's AnimationPlayer (and any crossfade); the clip keeps its time.

#include "korvex/host/actions/animation/player_action.h"

namespace korvex {

class StopAnimation final : public PlayerAction {
public:
    static constexpr std::string_view kClassName = "StopAnimation";

    void describe(Fields& f) override { describe_player(f); }
    void on_enter() override;
};

}  // namespace korvex
