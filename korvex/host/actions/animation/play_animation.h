#pragma once
// Plays a clip of an object's AnimationPlayer from its start, cut or crossfaded from the clip that
// played. With finishEvent, the action stays until the clip first reaches its end (a loop's first
// cycle, a ping-pong's first turn) and then sends it, in the late hooks of the frame whose
// animation pass got there; if something else is played or the player is stopped first, it
// finishes without the event.

#include <cstdint>

#include "korvex/host/actions/animation/player_action.h"

namespace korvex {

class PlayAnimation final : public PlayerAction {
public:
    static constexpr std::string_view kClassName = "PlayAnimation";

    /// None or empty: the player's default clip.
    TextParam clip;
    /// Seconds of frame time; 0: cut.
    FloatParam fadeLength{0.0f};
    EventParam finishEvent;
    EventParam failedEvent;

    void describe(Fields& f) override;
    void on_preprocess() override { request_late_update(); }
    void on_enter() override;
    void on_late_update() override;

private:
    /// The object whose player is watched for the clip's end, held weakly, so that an object
    /// destroyed meanwhile reads as none.
    ObjectRef watched_;
    bool watching_ = false;
    std::uint64_t generation_ = 0;
    double length_ = 0.0;
};

}  // namespace korvex
