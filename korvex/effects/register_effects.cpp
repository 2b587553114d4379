#include "korvex/effects/register_effects.h"

#include "korvex/effects/bone_setter.h"
#include "korvex/effects/canvas_group_fade_in_out.h"
#include "korvex/effects/combine_meshes.h"
#include "korvex/effects/draw_curve.h"
#include "korvex/effects/fire_bolt_collision.h"
#include "korvex/effects/magic_wand_fx.h"
#include "korvex/effects/res_scale_script.h"
#include "korvex/effects/tmp_scaler.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {

void register_effects(Registry& registry) {
    registry.add_component<CanvasGroupFadeInOut>(
        "Effects",
        "Each time it is enabled, fades a canvas group in, holds it, fades it out while shrinking its "
        "object to a target scale, and deactivates the object.");
    registry.add_component<TMPScaler>(
        "Effects",
        "Sizes its object's interface rectangle to a label's text whenever the text or the size changed, "
        "within limits and with padding, on the axes it controls.");
    registry.add_component<ResScaleScript>(
        "Effects", "Resizes the scalable render buffers by a width and a height factor before its first frame.");
    registry.add_action<DrawCurve>("Effects",
                                   "Draws a quadratic Bézier curve through three objects as a line on an object of its own, "
                                   "\"FSM draw line\"; on entry or every frame, and can destroy the line on exit.");
    registry.add_component<CombineMeshes>(
        "Effects",
        "Before its first frame, merges the meshes of the active mesh filters on its object and below "
        "into one mesh on its own filter, in world coordinates, and hides the sources.");
    registry.add_component<BoneSetter>(
        "Effects",
        "At creation, binds the skinned mesh renderer on its object to the bones named in boneNames, "
        "found under skeletonRoot.");
    registry.add_component<MagicWandFX>(
        "Effects",
        "The wand's spell: on a Fire1 press shows and detaches the effect, plays the spiral and fire bolt "
        "animations at speed 5, fades two lights and puts the effect back after 2.8 s; reacts to the "
        "class-wide hit flag.");
    registry.add_component<FireBoltCollision>(
        "Effects", "Raises the class-wide hit flag wandHit when particles of its particle system enter a trigger.");
}

}  // namespace korvex
