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
// An unchanged label costs one size comparison a frame and, in place of the string comparison, a
// look at two versions: the label's text version and lastText's. While both are what they were
// when the strings last compared equal (or lastText was copied from the label), the strings are
// still equal; when either moved, the strings are compared as before. The class is meant to be
// extended: the limits, the per-frame hook and Refresh() are virtual, and a subclass may assign
// lastText, which the change test then notices like any other difference.
//
// The hook runs in the per-frame pass of a running scene; this host has no editing mode, so there
// is no second caller at authoring time.

#include <cstdint>
#include <limits>
#include <vector>

#include "korvex/host/core/text.h"
#include "korvex/host/core/versioned_text.h"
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
    RectTransform* rect() const { return rect_looked_up_ ? rect_ : look_up_rect(); }
    /// The label on `text`'s object; nullptr when `text` is none, its object is gone or has no
    /// label.
    TextLabel* label() const {
        if (!(text == label_ref_)) look_up_label();
        return label_ && text.present() ? label_ : nullptr;
    }

private:
    RectTransform* look_up_rect() const;
    void look_up_label() const;
    /// Compares the label's string with lastText exactly, and notes a match.
    bool strings_match(const TextLabel& label);
    /// Notes that the label's string and lastText are equal as they stand.
    void note_text_match(const TextLabel& label);

    // The members are laid out by use, not in the authored order (describe() gives that): what the
    // change test reads in every frame comes first, right after the base's flags that the frame
    // loop reads, so that an unchanged label reads the object's first 128 bytes (two or three cache
    // lines) and not all four.

public:
    /// The object carrying the label whose text is measured; none: nothing happens.
    ObjectRef text;

protected:
    /// The rectangle's size after the last update.
    Vector2 lastSize{0.0f, 0.0f};
    bool forceRefresh = false;

private:
    mutable bool matched_ = false;
    // Looked up once: components stay on their object for its whole life.
    mutable bool rect_looked_up_ = false;
    mutable RectTransform* rect_ = nullptr;
    mutable TextLabel* label_ = nullptr;
    mutable ObjectRef label_ref_;
    // The versions of the label's text and of lastText when the two were last known equal; only
    // meaningful while matched_ is set (a label looked up afresh clears it).
    std::uint64_t matched_label_version_ = 0;
    std::uint64_t matched_last_version_ = 0;

protected:
    /// The label's string at the last update. Every assignment raises its version, the part of it
    /// the change test reads (it is laid out first).
    VersionedText lastText;

public:
    /// Added to the clamped text size; subtracted from the current size on an axis not controlled.
    Vector2 padding{0.0f, 0.0f};
    /// Upper limits of the text size.
    Vector2 maxSize{1000.0f, std::numeric_limits<float>::infinity()};
    /// Lower limits of the text size.
    Vector2 minSize{0.0f, 0.0f};
    Mode controlAxes = Mode::Both;
};

}  // namespace korvex
