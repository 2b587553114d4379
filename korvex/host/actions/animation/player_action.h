#pragma once
// The base of the animation actions: the object whose AnimationPlayer they drive.

#include "korvex/host/runtime/action.h"

namespace korvex {

class AnimationPlayer;

class PlayerAction : public Action {
public:
    OwnerParam gameObject;

protected:
    void describe_player(Fields& f) {
        f.add("gameObject", gameObject, {.help = "the object with the AnimationPlayer; owner: this machine's object"});
    }
    /// The object's player, or nullptr after logging why there is none.
    AnimationPlayer* player();
};

}  // namespace korvex
