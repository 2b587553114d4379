#include "korvex/host/actions/arrays/array_shuffle.h"

#include <utility>
#include <vector>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/runtime/scene_random.h"

namespace korvex {

void ArrayShuffle::on_enter() {
    Array& a = array.array();
    std::vector<Scalar> items = a.items();
    SceneRandom& random = world().random();
    for (std::size_t i = items.size(); i > 1; --i) {
        const std::size_t j = random.below(static_cast<std::uint32_t>(i));
        std::swap(items[i - 1], items[j]);
    }
    a.clear();
    for (Scalar& s : items) a.push_back(std::move(s));
    a.commit();
    finish();
}

}  // namespace korvex
