/*
 * Keeps a line's position list within kMaxPositions on two paths. describe() hands the list itself
 * to the fields, so a value that arrives there passes no setter, and check_fields() tests its
 * length and reports a problem. Calls from code go through the setters, which check their
 * arguments and throw before they change anything.
 */
#include "korvex/host/render/line_renderer.h"

#include <stdexcept>
#include <string>

namespace korvex {

// Without the base call, the fields that Renderer describes would be missing here.
void LineRenderer::describe(Fields& fields) {
    Renderer::describe(fields);
    fields.add("positions", positions_, {.help = "the points of the line, in order; their count is the position count"});
    fields.add("useWorldSpace", use_world_space_,
               {.help = "the positions are world positions; otherwise local to the object"});
    fields.add("startColor", start_color_, {.help = "colour at the first position"});
    fields.add("endColor", end_color_, {.help = "colour at the last position"});
    fields.add("startWidth", start_width_, {.help = "width at the first position"});
    fields.add("endWidth", end_width_, {.help = "width at the last position"});
}

void LineRenderer::check_fields(std::vector<FieldProblem>& problems) const {
    if (positions_.size() > static_cast<std::size_t>(kMaxPositions))
        problems.push_back({"positions", std::to_string(positions_.size()) + " positions is more than the " +
                                             std::to_string(kMaxPositions) + " a line can have"});
}

void LineRenderer::set_position_count(int count) {
    if (count < 0 || count > kMaxPositions)
        throw std::out_of_range("line position count " + std::to_string(count) + " is outside 0.." +
                                std::to_string(kMaxPositions));
    // The cast relies on the check above: a count of -1 would otherwise turn into a huge unsigned
    // size.
    positions_.resize(static_cast<std::size_t>(count));
}

// An index equal to the count is refused: with two positions, 0 and 1 are valid and 2 throws.
Vector3 LineRenderer::position(int index) const {
    if (index < 0 || index >= position_count())
        throw std::out_of_range("line position " + std::to_string(index) + " is outside the " +
                                std::to_string(position_count()) + " positions");
    return positions_[static_cast<std::size_t>(index)];
}

// Never grows the list; set_position_count() or set_positions() has to make room first.
void LineRenderer::set_position(int index, Vector3 position) {
    if (index < 0 || index >= position_count())
        throw std::out_of_range("line position " + std::to_string(index) + " is outside the " +
                                std::to_string(position_count()) + " positions");
    positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::set_positions(std::vector<Vector3> positions) {
    if (positions.size() > static_cast<std::size_t>(kMaxPositions))
        throw std::out_of_range(std::to_string(positions.size()) + " line positions is more than " +
                                std::to_string(kMaxPositions));
    positions_ = std::move(positions);
}

}  // namespace korvex
