#include "korvex/hierarchy/activate_children.h"

#include "korvex/host/scene/game_object.h"

namespace korvex {

void ActivateChildren::describe(Fields& f) {
    f.add("gameObject", gameObject, {.required = true, .help = "the parent whose children are switched (never itself)"});
    f.add("activate", activate, {.required = true, .help = "true activates the children, false deactivates them"});
    f.add("recursiveDepth", recursiveDepth,
          {.help = "0: direct children; 1: and grandchildren; d: d levels below the children; negative: all"});
    f.add("resetOnExit", resetOnExit, {.help = "on leaving the state, switch the same children the other way"});
}

// With recursiveDepth 1, children arrive with depth 0 and descend, since 0 < 1; grandchildren
// arrive with 1 and stop.
void ActivateChildren::SetActiveRecursively(GameObject& go, bool state, int currentDepth) {
    go.set_active(state);
    const int depth = recursiveDepth.value();
    if (depth < 0 || currentDepth < depth) {
        // By index: an enabled hook run by set_active may add children while we walk them.
        const auto& children = go.transform().children();
        for (std::size_t i = 0; i < children.size(); ++i)
            SetActiveRecursively(children[i]->game_object(), state, currentDepth + 1);
    }
}

void ActivateChildren::switch_children(GameObject& p, bool state) {
    const auto& children = p.transform().children();
    for (std::size_t i = 0; i < children.size(); ++i) SetActiveRecursively(children[i]->game_object(), state, 0);
}

// An owner that resolves to nothing leaves parent empty, so on_exit then does nothing either; the
// action finishes in both cases.
void ActivateChildren::on_enter() {
    parent = ObjectRef(resolve(gameObject));
    if (GameObject* p = parent.get()) switch_children(*p, activate.value());
    finish();
}

// This inverts and does not restore: with activate true, a child that was already active before
// entry ends inactive. The child list, depth and activate are read anew here.
void ActivateChildren::on_exit() {
    GameObject* p = parent.get();
    if (!p || !resetOnExit) return;
    switch_children(*p, !activate.value());
}

}  // namespace korvex
