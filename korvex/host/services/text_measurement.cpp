#include "korvex/host/services/text_measurement.h"

namespace korvex {

TextBitmap TextMeasurement::render(const Text&, const TextStyle&, float) { return {}; }

}  // namespace korvex
