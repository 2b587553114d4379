#pragma once
// Base of the transform actions: the object they work on, whether they repeat, and the hook the
// repeats run in. A single run (everyFrame off) happens on entry and finishes the action; with
// everyFrame the action runs in every call of the chosen hook from the frame of entry on, and
// not on entry, so that an amount per second is applied once per step.

#include "korvex/host/runtime/action.h"

namespace korvex {

class Transform;

class TransformAction : public Action {
public:
    /// update: once per frame; fixedStep: once per fixed step (as often as frame time allows);
    /// lateUpdate: once per frame after every machine's update.
    enum class Hook { update, fixedStep, lateUpdate };
    /// world: the scene's axes; self: the object's own axes (local values under the parent).
    enum class Space { world, self };
    /// Members "update", "fixedStep", "lateUpdate".
    static const EnumType& hook_type();
    /// Members "world", "self".
    static const EnumType& space_type();

    OwnerParam gameObject;
    bool everyFrame = false;
    Hook hook = Hook::update;

    void on_preprocess() override;
    void on_enter() override;
    void on_update() override;
    void on_fixed_step() override;
    void on_late_update() override;

protected:
    /// Declares gameObject (first of an action's fields).
    void describe_object(Fields& f, std::string_view help = "the object to work on");
    /// Declares everyFrame (unless the action always repeats) and hook (last of an action's fields).
    void describe_repeat(Fields& f, bool with_every_frame = true);
    /// `base` with the parts that are set: the whole vector, then each of x, y and z over it.
    static Vector3 compose(Vector3 base, const VectorParam& vector, const FloatParam& x, const FloatParam& y,
                           const FloatParam& z) {
        if (!vector.is_none()) base = vector.value();
        if (!x.is_none()) base.x = x.value();
        if (!y.is_none()) base.y = y.value();
        if (!z.is_none()) base.z = z.value();
        return base;
    }
    /// Writes `v` into each output that is set.
    static void store(Vector3 v, VectorParam& vector, FloatParam& x, FloatParam& y, FloatParam& z);
    /// One run on the object's transform; `step` is the seconds the run stands for (the frame or
    /// the fixed time step).
    virtual void apply(Transform& transform, float step) = 0;

private:
    void run(float step);
    bool missing_logged_ = false;
};

}  // namespace korvex
