#include "korvex/host/raster/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "korvex/host/core/text.h"
#include "korvex/host/services/text_measurement.h"

namespace korvex {

std::pair<int, int> ContactSheet::grid(std::size_t count) {
    if (count == 0) count = 1;
    // The loops below correct the truncated root. For 5 cells it starts at 2, grows to 3 because 2
    // * 2 < 5, and gives (5 + 2) / 3 = 2 rows.
    std::size_t columns = static_cast<std::size_t>(std::sqrt(static_cast<double>(count)));
    while (columns * columns < count) ++columns;
    while (columns > 1 && (columns - 1) * (columns - 1) >= count) --columns;
    const std::size_t rows = (count + columns - 1) / columns;
    return {static_cast<int>(columns), static_cast<int>(rows)};
}

ContactSheet::ContactSheet(std::size_t count, int cell_width, int cell_height)
    : columns_(grid(count).first),
      cell_width_(cell_width),
      cell_height_(cell_height),
      raster_(grid(count).first * cell_width, grid(count).second * cell_height, {0, 0, 0, 1}) {}

void ContactSheet::place(std::size_t index, const Image& cell, const std::string& label, TextMeasurement& text) {
    const int x = static_cast<int>(index % static_cast<std::size_t>(columns_)) * cell_width_;
    const int y = static_cast<int>(index / static_cast<std::size_t>(columns_)) * cell_height_;
    raster_.blit(cell, x, y);
    // The label's size follows the cell's height, within what stays readable.
    const float size = std::clamp(static_cast<float>(cell_height_) / 12.0f, 9.0f, 64.0f);
    const TextBitmap bitmap =
        text.render(Text::from_utf8(label), {.font = "", .size = size, .wrap = false}, TextMeasurement::kUnlimited);
    const int pad = static_cast<int>(std::lround(size * 0.3f));
    const float band_w = static_cast<float>(std::min(cell_width_, bitmap.left + bitmap.width + 2 * pad));
    const float band_h = static_cast<float>(std::min(cell_height_, static_cast<int>(std::lround(size * 1.2f)) + 2 * pad));
    raster_.fill_rect({static_cast<float>(x), static_cast<float>(y), band_w, band_h}, {0, 0, 0, 0.6f});
    raster_.blend_coverage(bitmap, x + pad + bitmap.left, y + pad + bitmap.top, {1, 1, 1, 1});
}

}  // namespace korvex
