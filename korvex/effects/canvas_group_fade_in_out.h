#pragma once
// Each time it is enabled (the first time included, when its object becomes active), fades a
// canvas group in, holds it at full alpha, fades it out while shrinking its own object towards a
// target scale, and then deactivates its object. The routine belongs to the component:
// deactivating the object, by the routine's last step or from elsewhere, ends it, and the next
// enabling starts again from the fade-in, with alpha and scale as they were left. Nothing
// restores the scale.

#include <vector>

#include "korvex/host/math/vector3.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/values/object_ref.h"
#include "korvex/host/values/value.h"

namespace korvex {

class CanvasGroup;

class CanvasGroupFadeInOut final : public Component {
public:
    static constexpr std::string_view kClassName = "CanvasGroupFadeInOut";

    /// Where the routine is, for the dump.
    enum class Phase : int { Idle = 0, FadingIn = 1, Holding = 2, FadingOut = 3 };
    static const EnumType& phase_type();

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    /// The routine's phase, t and initialScale.
    void describe_state(Fields& fields) override;
    /// `canvasGroup` names an object with a CanvasGroup.
    void check_references(std::vector<FieldProblem>& problems) const override;
    /// Starts the routine.
    void on_enabled() override;
    void on_disabled() override;

    /// The object carrying the group whose alpha is driven.
    ObjectRef canvasGroup;
    /// Seconds of the fade-in; 0 or less shows full alpha at once.
    float fadeInDuration = 1.0f;
    /// Seconds held at full alpha.
    float waitTime = 5.0f;
    /// Seconds of the fade-out and shrink; 0 or less jumps to alpha 0 and targetScale.
    float fadeOutDuration = 1.0f;
    /// The local scale the object reaches at the end of the fade-out.
    Vector3 targetScale{0.1f, 0.1f, 1.0f};

private:
    Routine FadeInOut();
    /// The group on `canvasGroup`'s object. Throws std::runtime_error when there is none.
    CanvasGroup& group() const;

    Phase phase_ = Phase::Idle;
    /// Seconds elapsed in the current phase.
    float t_ = 0.0f;
    /// The object's local scale when the fade-out began.
    Vector3 initial_scale_;
};

}  // namespace korvex
