#pragma once
// Sorts an int, float or text array in place, ascending or descending, and commits the change.
// The sort is stable. NaN sorts after every number in either direction; texts sort by their
// UTF-16 code units (no locale's collation), none before empty.

#include "korvex/host/actions/arrays/array_action.h"

namespace korvex {

class ArraySort final : public ArrayAction {
public:
    static constexpr std::string_view kClassName = "ArraySort";

    bool descending = false;

    void describe(Fields& f) override;
    /// An array variable of another kind than int, float or text is refused at load.
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override;
    /// Another element kind is a host failure: the hook stops there and the array is unchanged.
    void on_enter() override;
};

}  // namespace korvex
