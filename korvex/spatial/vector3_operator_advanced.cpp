#include "korvex/spatial/vector3_operator_advanced.h"

#include <cmath>
#include <limits>

namespace korvex {

using Op = Vector3OperatorAdvanced::Vector3Operation;
using Hook = Vector3OperatorAdvanced::UpdateHookSelector;

const EnumType& Vector3OperatorAdvanced::vector3_operation_type() {
    // The numbers must stay equal to the enum's values, because authored machines store the
    // integer: a stored 4 has to keep meaning Project. The table is built on the first call and
    // lives until the program ends, so the returned reference stays valid.
    static const EnumType t{"Vector3OperatorAdvanced.Vector3Operation",
                            {{"DotProduct", 0},
                             {"CrossProduct", 1},
                             {"Distance", 2},
                             {"Angle", 3},
                             {"Project", 4},
                             {"Reflect", 5},
                             {"Add", 6},
                             {"Subtract", 7},
                             {"Multiply", 8},
                             {"Divide", 9},
                             {"Min", 10},
                             {"Max", 11},
                             {"SqrMagnitude", 12}}};
    return t;
}

const EnumType& Vector3OperatorAdvanced::update_hook_selector_type() {
    static const EnumType t{"Vector3OperatorAdvanced.UpdateHookSelector",
                            {{"PerFrame", 0}, {"LatePerFrame", 1}, {"FixedStep", 2}}};
    return t;
}

void Vector3OperatorAdvanced::describe(Fields& f) {
    f.add("vector1", vector1, {.required = true, .help = "first operand, a"});
    f.add("vector2", vector2, {.required = true, .help = "second operand, b"});
    f.add("operation", operation, vector3_operation_type(), {.help = "the operation to apply"});
    f.add("storeVector3Result", storeVector3Result, {.help = "receives the result of the vector operations"});
    f.add("storeFloatResult", storeFloatResult,
          {.help = "receives the result of DotProduct, Distance, Angle and SqrMagnitude"});
    f.add("everyFrame", everyFrame,
          {.help = "compute every time the chosen hook runs and never finish; off: the first of the three "
                   "hooks finishes the action"});
    f.add("updateType", updateType, update_hook_selector_type(), {.help = "the hook that computes"});
}

// PerFrame asks for nothing; just the other two hooks need a request.
void Vector3OperatorAdvanced::on_preprocess() {
    if (updateType == Hook::FixedStep) request_fixed_step();
    if (updateType == Hook::LatePerFrame) request_late_update();
}

void Vector3OperatorAdvanced::on_update() { on_hook(Hook::PerFrame); }
void Vector3OperatorAdvanced::on_late_update() { on_hook(Hook::LatePerFrame); }
void Vector3OperatorAdvanced::on_fixed_step() { on_hook(Hook::FixedStep); }

void Vector3OperatorAdvanced::on_hook(Hook hook) {
    // The computation comes before finish(), so a one-shot action has stored its result by the
    // time it ends.
    if (updateType == hook) DoVector3Operator();
    if (!everyFrame) finish();
}

// The brackets fix the order of the additions, since float addition is not associative. With
// products 1e8, -1e8 and 1 this order gives 1, while adding the last two first would lose the 1
// and give 0.
float Vector3OperatorAdvanced::dot(Vector3 a, Vector3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

float Vector3OperatorAdvanced::float_epsilon() {
    // Adding zero to the smallest subnormal keeps it, unless the processor flushes subnormals.
    static const float epsilon = [] {
        // Volatile keeps the compiler from working out the sum in advance, so the test shows how
        // the running processor treats subnormals.
        volatile float tiny = std::numeric_limits<float>::denorm_min();
        volatile float zero = 0.0f;
        return tiny + zero == 0.0f ? std::numeric_limits<float>::min() : std::numeric_limits<float>::denorm_min();
    }();
    return epsilon;
}

// Gives degrees from 0 to 180. For (1,0,0) and (0,2,0), d is sqrt(1 * 4) = 2, the cosine is 0 / 2
// = 0 and the angle is 90.
float Vector3OperatorAdvanced::angle(Vector3 a, Vector3 b) {
    const float d = std::sqrt(dot(a, a) * dot(b, b));
    // The limit applies to the product of both lengths, and it keeps a zero vector from causing 0
    // / 0. Two vectors of length 1e-8 give about 1e-16 and so count as having no angle.
    if (d < 1e-15f) return 0.0f;
    // For parallel vectors rounding can push this quotient just past 1 or -1, where acos would
    // return NaN; the clamps below prevent that.
    float c = dot(a, b) / d;
    // A NaN passes both tests and gives a NaN angle.
    if (c < -1.0f) c = -1.0f;
    if (c > 1.0f) c = 1.0f;
    // Only the arc cosine runs in double. It is narrowed before the conversion from radians to
    // degrees, and moving the cast could change the last bit.
    return static_cast<float>(std::acos(static_cast<double>(c))) * 57.29578f;
}

// Scales b by dot(a, b) / dot(b, b), so b need not have unit length. For a = (3,4,0) and b =
// (2,0,0), s is 4, d is 6 and x is 2 * 6 / 4 = 3, giving (3,0,0).
Vector3 Vector3OperatorAdvanced::project(Vector3 a, Vector3 b) {
    const float s = dot(b, b);
    // Catches a b whose squared length is zero, which would otherwise divide by zero. A NaN fails
    // the test and carries on into the result.
    if (s < float_epsilon()) return Vector3::zero();
    const float d = dot(a, b);
    return {b.x * d / s, b.y * d / s, b.z * d / s};
}

void Vector3OperatorAdvanced::DoVector3Operator() {
    const Vector3 a = vector1.value();
    const Vector3 b = vector2.value();
    const auto diff_sq = [&] {
        const float x = a.x - b.x;
        const float y = a.y - b.y;
        const float z = a.z - b.z;
        return (x * x + y * y) + z * z;
    };
    // Per component: a's when the test holds, else b's (also for equal components and NaNs).
    const auto pick = [](float p, float q, bool take_p) { return take_p ? p : q; };
    switch (operation) {
        case Op::DotProduct: storeFloatResult.set(dot(a, b)); break;
        case Op::CrossProduct:
            storeVector3Result.set({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
            break;
        case Op::Distance: storeFloatResult.set(std::sqrt(diff_sq())); break;
        case Op::Angle: storeFloatResult.set(angle(a, b)); break;
        case Op::Project: storeVector3Result.set(project(a, b)); break;
        case Op::Reflect: {
            const float factor = -2.0f * dot(a, b);
            storeVector3Result.set({a.x + factor * b.x, a.y + factor * b.y, a.z + factor * b.z});
            break;
        }
        case Op::Add: storeVector3Result.set({a.x + b.x, a.y + b.y, a.z + b.z}); break;
        case Op::Subtract: storeVector3Result.set({a.x - b.x, a.y - b.y, a.z - b.z}); break;
        case Op::Multiply: storeVector3Result.set({a.x * b.x, a.y * b.y, a.z * b.z}); break;
        case Op::Divide: storeVector3Result.set({a.x / b.x, a.y / b.y, a.z / b.z}); break;
        case Op::Min:
            storeVector3Result.set({pick(a.x, b.x, a.x < b.x), pick(a.y, b.y, a.y < b.y), pick(a.z, b.z, a.z < b.z)});
            break;
        case Op::Max:
            storeVector3Result.set({pick(a.x, b.x, a.x > b.x), pick(a.y, b.y, a.y > b.y), pick(a.z, b.z, a.z > b.z)});
            break;
        case Op::SqrMagnitude: storeFloatResult.set(diff_sq()); break;
    }
}

}  // namespace korvex
