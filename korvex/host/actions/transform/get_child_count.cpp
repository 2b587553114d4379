#include "korvex/host/actions/transform/get_child_count.h"

#include "korvex/host/scene/transform.h"

namespace korvex {

void GetChildCount::describe(Fields& f) {
    describe_object(f, "the parent");
    f.add("storeCount", storeCount, {.required = true, .help = "int variable that receives the count"});
    describe_repeat(f);
}

void GetChildCount::apply(Transform& t, float) { storeCount.set(static_cast<int>(t.child_count())); }

}  // namespace korvex
