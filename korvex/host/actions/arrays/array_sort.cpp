#include "korvex/host/actions/arrays/array_sort.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvex {

namespace {

// Strict weak orders for each kind; NaN would break one built on < alone, which std::sort may
// answer by reading past the range.
bool less(const Scalar& x, const Scalar& y, bool descending) {
    if (const float* a = std::get_if<float>(&x)) {
        const float b = std::get<float>(y);
        if (std::isnan(*a) || std::isnan(b)) return !std::isnan(*a) && std::isnan(b);
        return descending ? b < *a : *a < b;
    }
    if (const int* a = std::get_if<int>(&x)) return descending ? std::get<int>(y) < *a : *a < std::get<int>(y);
    const Text& a = std::get<Text>(x);
    const Text& b = std::get<Text>(y);
    // none < empty < anything else; then code unit order.
    auto rank = [](const Text& t) { return t.is_none() ? 0 : 1; };
    const bool lt = rank(a) != rank(b) ? rank(a) < rank(b) : a.view() < b.view();
    const bool gt = rank(a) != rank(b) ? rank(b) < rank(a) : b.view() < a.view();
    return descending ? gt : lt;
}

bool sortable(Kind k) { return k == Kind::Int || k == Kind::Float || k == Kind::Text; }

std::string unsortable(Kind k) { return "a " + std::string(kind_name(k)) + " array cannot be sorted (int, float or text)"; }

}  // namespace

void ArraySort::describe(Fields& f) {
    describe_array(f, "int, float or text array to sort");
    f.add("descending", descending, {.help = "largest first; NaN still last"});
}

void ArraySort::check_params(const Registry&, std::vector<ParamProblem>& problems) const {
    if (array.variable() && !sortable(array.element())) problems.push_back({"array", unsortable(array.element())});
}

void ArraySort::on_enter() {
    Array& a = array.array();
    const Kind k = a.element();
    if (!sortable(k)) throw std::invalid_argument(unsortable(k));
    std::vector<Scalar> items = a.items();
    std::stable_sort(items.begin(), items.end(), [&](const Scalar& x, const Scalar& y) { return less(x, y, descending); });
    a.clear();
    for (Scalar& s : items) a.push_back(std::move(s));
    a.commit();
    finish();
}

}  // namespace korvex
