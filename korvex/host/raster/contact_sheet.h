#pragma once
// A contact sheet: pictures of one size in a grid, left to right and top to bottom, each labelled
// in its top-left corner (white text on a dark band, drawn by the text service).
//
//     ContactSheet sheet(frames.size(), 320, 180);
//     for (std::size_t i = 0; i < frames.size(); ++i)
//         sheet.place(i, shots[i], "frame " + std::to_string(frames[i]), text);
//     Image picture = sheet.take();

#include <cstddef>
#include <string>
#include <utility>

#include "korvex/host/raster/image.h"
#include "korvex/host/raster/rasterizer.h"

namespace korvex {

class TextMeasurement;

class ContactSheet {
public:
    /// Columns and rows for `count` cells: ceil(sqrt(count)) columns, as many rows as needed.
    static std::pair<int, int> grid(std::size_t count);

    /// A black sheet for `count` cells (at least 1) of `cell_width` by `cell_height` pixels.
    ContactSheet(std::size_t count, int cell_width, int cell_height);

    int width() const { return raster_.width(); }
    int height() const { return raster_.height(); }

    /// Puts `cell` in place `index` and writes `label` (UTF-8) over its top-left corner. Throws
    /// FontError when the default font cannot be loaded.
    void place(std::size_t index, const Image& cell, const std::string& label, TextMeasurement& text);

    Image take() { return raster_.take(); }

private:
    int columns_;
    int cell_width_;
    int cell_height_;
    Rasterizer raster_;
};

}  // namespace korvex
