#pragma once
// Applies one of thirteen operations to two vectors and stores a vector or a float. It computes in
// the per-frame, late per-frame or fixed-step hook chosen by `updateType`, never on entry; with
// `everyFrame` off, whichever of the three hooks the runtime calls first finishes the action, even
// when it is not the chosen one (see docs/spatial.md).

#include "korvex/host/runtime/action.h"

namespace korvex {

class Vector3OperatorAdvanced final : public Action {
public:
    static constexpr std::string_view kClassName = "Vector3OperatorAdvanced";

    /// Stored as integers in authored machines; a = vector1, b = vector2.
    enum class Vector3Operation {
        DotProduct = 0,
        CrossProduct = 1,
        Distance = 2,
        Angle = 3,
        Project = 4,
        Reflect = 5,
        Add = 6,
        Subtract = 7,
        Multiply = 8,
        Divide = 9,
        Min = 10,
        Max = 11,
        SqrMagnitude = 12,
    };
    enum class UpdateHookSelector { PerFrame = 0, LatePerFrame = 1, FixedStep = 2 };

    static const EnumType& vector3_operation_type();
    static const EnumType& update_hook_selector_type();

    VectorParam vector1;
    VectorParam vector2;
    Vector3Operation operation = Vector3Operation::Add;
    /// Written by the vector operations only.
    VectorParam storeVector3Result;
    /// Written by DotProduct, Distance, Angle and SqrMagnitude only.
    FloatParam storeFloatResult;
    bool everyFrame = false;
    UpdateHookSelector updateType = UpdateHookSelector::PerFrame;

    void describe(Fields& f) override;
    void on_preprocess() override;
    void on_update() override;
    void on_late_update() override;
    void on_fixed_step() override;

    /// Reads both operands once and writes one result; an operation outside 0 … 12 writes nothing.
    void DoVector3Operator();

    /// The float operations, in single precision with the documented order of operations.
    static float dot(Vector3 a, Vector3 b);
    static float angle(Vector3 a, Vector3 b);
    static Vector3 project(Vector3 a, Vector3 b);
    /// The engine's float epsilon: the smallest positive float this processor keeps (2^-149, or
    /// 2^-126 when subnormals are flushed to zero).
    static float float_epsilon();

private:
    void on_hook(UpdateHookSelector hook);
};

}  // namespace korvex
