#pragma once
// Collects the direct children of an object whose name equals `childName` exactly (case-sensitive,
// code unit by code unit) into an array variable of scene objects, in child order. Grandchildren
// are not searched. The array is emptied first, then grows by one element per match, committed
// after each; an object that resolves to none leaves the array as it was.

#include <string_view>

#include "korvex/host/runtime/action.h"

namespace korvex {

class GetChildrenByName final : public Action {
public:
    static constexpr std::string_view kClassName = "GetChildrenByName";

    OwnerParam gameObject = OwnerParam::specified();
    TextParam childName{Text::empty_text()};
    ArrayParam storeResult{Kind::GameObject};

    void describe(Fields& f) override;
    void on_enter() override;

    /// A new array one element longer: the elements of `array` in order, then `item`. The input
    /// is not changed.
    static Array AddToFsmArray(const Array& array, GameObject& item);
};

}  // namespace korvex
