#pragma once
// Sizes the interface rectangle of its object to the text of a label. In every frame in which the
// label's string or the rectangle's size has changed, or after Refresh(), it measures the text's
// preferred size within limits, clamps it, adds padding and sets the rectangle's size along the
// axes it controls, keeping the anchors:
//
//     w = clamp(preferred.x, MinX, MaxX) + padding.x      (set when controlAxes holds Horizontal)
//     h = clamp(preferred.y, MinY, MaxY) + padding.y      (set when controlAxes holds Vertical)
//
// For an axis it does not control, both limits are the rectangle's current size on that axis
// minus the padding, so that the text is measured as if it had to fit the present inner size.
// An unchanged label costs one string and one size comparison a frame. The class is meant to be
// extended: the limits, the per-frame hook and Refresh() are virtual.
//
// The hook runs in the per-frame pass of a running scene; this host has no editing mode, so there
// is no second caller at authoring time.

#include <limits>
#include <vector>

#include "korvex/host/core/text.h"
#include "korvex/host/math/vector2.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/values/object_ref.h"
#include "korvex/host/values/value.h"

namespace korvex {

class RectTransform;
class TextLabel;

class TMPScaler : public Component {
public:
    static constexpr std::string_view kClassName = "TMPScaler";

    /// The axes that are controlled, as flags: 1 horizontal, 2 vertical.
    enum class Mode : int { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
    static const EnumType& mode_type();

    unsigned passes() const override { return kUpdatePass; }
    void describe(Fields& fields) override;
    /// lastText, lastSize and forceRefresh.
    void describe_state(Fields& fields) override;
    /// The object carries a RectTransform.
    void check_fields(std::vector<FieldProblem>& problems) const override;
    /// `text`, when set, names an object with a TextLabel.
    void check_references(std::vector<FieldProblem>& problems) const override;
    /// "Refresh", so that a state machine (CallMethod) can ask for an update.
    void describe_methods(Methods& methods) override;

    /// The object carrying the label whose text is measured; none: nothing happens.
    ObjectRef text;
    /// Added to the clamped text size; subtracted from the current size on an axis not controlled.
    Vector2 padding{0.0f, 0.0f};
    /// Upper limits of the text size.
    Vector2 maxSize{1000.0f, std::numeric_limits<float>::infinity()};
    /// Lower limits of the text size.
    Vector2 minSize{0.0f, 0.0f};
    Mode controlAxes = Mode::Both;

    /// Makes the next frame update even when nothing has changed.
    virtual void Refresh() { forceRefresh = true; }

protected:
    // The limits, each read before any size is set in a frame.
    virtual float MinX() const;
    virtual float MinY() const;
    virtual float MaxX() const;
    virtual float MaxY() const;
    /// The per-frame hook.
    void on_update() override;

    bool controls(Mode axis) const { return (static_cast<int>(controlAxes) & static_cast<int>(axis)) != 0; }
    /// The RectTransform of the own object; nullptr without one.
    RectTransform* rect() const;
    /// The label on `text`'s object; nullptr when `text` is none or the object has no label.
    TextLabel* label() const;

    /// The label's string at the last update.
    Text lastText;
    /// The rectangle's size after the last update.
    Vector2 lastSize{0.0f, 0.0f};
    bool forceRefresh = false;

private:
    // Looked up once: components stay on their object for its whole life.
    mutable RectTransform* rect_ = nullptr;
    mutable bool rect_looked_up_ = false;
    mutable ObjectRef label_ref_;
    mutable TextLabel* label_ = nullptr;
};

}  // namespace korvex
