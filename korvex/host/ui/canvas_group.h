#pragma once
// A group of interface elements drawn together: its alpha multiplies theirs, and it can make them
// ignore input. The headless host draws nothing; the values are there for the behaviours that set
// them and for the dump.

#include "korvex/host/scene/component.h"

namespace korvex {

class CanvasGroup final : public Component {
public:
    static constexpr std::string_view kClassName = "CanvasGroup";

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;

    float alpha() const { return alpha_; }
    /// Clamped into [0, 1]; NaN counts as 0.
    void set_alpha(float alpha);

    /// Its elements take input.
    bool interactable = true;
    /// Its elements stop screen rays.
    bool blocksRaycasts = true;

private:
    float alpha_ = 1.0f;
};

}  // namespace korvex
