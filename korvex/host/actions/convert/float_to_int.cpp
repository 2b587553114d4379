#include "korvex/host/actions/convert/float_to_int.h"

#include <cmath>
#include <string>

namespace korvex {

const EnumType& FloatToInt::rounding_type() {
    static const EnumType type{"FloatRounding",
                               {{"nearest", 0}, {"nearestEven", 1}, {"floor", 2}, {"ceiling", 3}, {"truncate", 4}}};
    return type;
}

void FloatToInt::describe(Fields& f) {
    f.add("floatValue", floatValue, {.required = true, .help = "the float"});
    f.add("rounding", rounding, rounding_type(),
          {.help = "nearest (halves away from zero), nearestEven, floor, ceiling or truncate (towards zero)"});
    f.add("storeResult", storeResult, {.required = true, .help = "int variable that receives the int"});
    f.add("errorEvent", errorEvent, {.help = "sent for NaN or a value beyond the int range; the variable stays"});
    describe_every_frame(f);
}

std::optional<int> FloatToInt::convert(float value, Rounding rounding) {
    double r = value;
    switch (rounding) {
        case Rounding::nearest: r = std::round(r); break;
        case Rounding::nearestEven: r = std::nearbyint(r); break;  // the default rounding mode: to even
        case Rounding::floor: r = std::floor(r); break;
        case Rounding::ceiling: r = std::ceil(r); break;
        case Rounding::truncate: r = std::trunc(r); break;
    }
    // Converting a value outside the range (or NaN) to int is undefined: refused instead.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::nullopt;
    return static_cast<int>(r);
}

void FloatToInt::run() {
    if (const auto n = convert(floatValue.value(), rounding)) {
        storeResult.set(*n);
        return;
    }
    if (errorEvent.is_none()) log_warning(std::to_string(floatValue.value()) + " does not fit an int: variable unchanged");
    send_event(errorEvent);
}

}  // namespace korvex
