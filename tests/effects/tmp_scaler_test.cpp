// TMPScaler on real labels and the real font: each mode, padding, limits, the change test (every
// way the label's string and lastText can come apart, a subclass's writes included), a size it has
// just set, Refresh, and its scene-file checks.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <variant>

#include "effects_support.h"
#include "korvex/effects/tmp_scaler.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/ui/rect_transform.h"
#include "korvex/host/ui/text_label.h"
#include "korvex/host/values/fields.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
const char* kSentence = "A label whose box follows the text that it shows";

/// Refresh() and the hook are reached as a subclass would reach them.
class Scaler : public TMPScaler {
public:
    using TMPScaler::label;
    using TMPScaler::lastSize;
    using TMPScaler::lastText;
    using TMPScaler::on_update;
};

class TMPScalerTest : public BehaviourWorld {
public:
    using BehaviourWorld::world;  // for the cases' lambdas

    TMPScalerTest() : BehaviourWorld(effects_registry()) {
        auto counting = std::make_unique<CountingMeasurement>();
        measurement_ = counting.get();
        world_->services().set<TextMeasurement>(std::move(counting));
        GameObject& g = world_->scene().create("Caption");
        rect_ = &g.add_component<RectTransform>();
        rect_->sizeDelta = {200, 50};
        label_ = &g.add_component<TextLabel>();
        label_->fontSize = 24;
        label_->set_text(Text::from_utf8(kSentence));
        scaler_ = static_cast<Scaler*>(&g.attach(std::make_unique<Scaler>()));
        scaler_->text = &g;
    }
    /// The label's preferred size, from a measurement of its own so that the count stays the
    /// scaler's.
    Vector2 preferred(float width_limit, float height_limit) const {
        const TextLayoutSize s = plain_->measure(label_->text(), label_->style(), width_limit, height_limit);
        return {s.width, s.height};
    }

    std::unique_ptr<TextMeasurement> plain_ = make_shaped_text_measurement();
    CountingMeasurement* measurement_ = nullptr;
    RectTransform* rect_ = nullptr;
    TextLabel* label_ = nullptr;
    Scaler* scaler_ = nullptr;
};

TEST_F(TMPScalerTest, EachModeSizesTheAxesItControlsWithPaddingAndLimits) {
    struct Case {
        const char* name;
        TMPScaler::Mode mode;
        Vector2 padding, min, max;
        /// The expected size, from the label's own measurement at the limits that apply.
        Vector2 (*expected)(const TMPScalerTest&);
    };
    const Case cases[] = {
        {"Both, defaults",
         TMPScaler::Mode::Both,
         {0, 0},
         {0, 0},
         {1000, kInfinity},
         [](const TMPScalerTest& t) { return t.preferred(1000, kInfinity); }},
        {"Both, padding",
         TMPScaler::Mode::Both,
         {10, 6},
         {0, 0},
         {1000, kInfinity},
         [](const TMPScalerTest& t) { return t.preferred(1000, kInfinity) + Vector2(10, 6); }},
        {"Both, width limited",
         TMPScaler::Mode::Both,
         {0, 0},
         {0, 0},
         {150, kInfinity},
         [](const TMPScalerTest& t) { return t.preferred(150, kInfinity); }},
        {"Both, height clamped",
         TMPScaler::Mode::Both,
         {0, 0},
         {0, 0},
         {150, 40},
         [](const TMPScalerTest& t) { return Vector2(t.preferred(150, 40).x, 40); }},
        {"Both, minimum",
         TMPScaler::Mode::Both,
         {2, 2},
         {900, 100},
         {1000, kInfinity},
         [](const TMPScalerTest&) { return Vector2(902, 102); }},
        {"Horizontal",
         TMPScaler::Mode::Horizontal,
         {10, 6},
         {0, 0},
         {1000, kInfinity},
         [](const TMPScalerTest& t) { return Vector2(t.preferred(1000, 44).x + 10, 50); }},
        {"Vertical",
         TMPScaler::Mode::Vertical,
         {10, 6},
         {0, 0},
         {1000, kInfinity},
         [](const TMPScalerTest& t) { return Vector2(200, t.preferred(190, kInfinity).y + 6); }},
        {"None",
         TMPScaler::Mode::None,
         {10, 6},
         {0, 0},
         {1000, kInfinity},
         [](const TMPScalerTest&) { return Vector2(200, 50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rect_->sizeDelta = {200, 50};
        scaler_->controlAxes = c.mode;
        scaler_->padding = c.padding;
        scaler_->minSize = c.min;
        scaler_->maxSize = c.max;
        scaler_->Refresh();
        const Vector2 expected = c.expected(*this);
        world_->step();
        EXPECT_EQ(rect_->size().x, expected.x);
        EXPECT_EQ(rect_->size().y, expected.y);
        // Even with nothing resized, the last text and size are brought up to date.
        EXPECT_EQ(scaler_->lastText, label_->text());
        EXPECT_EQ(scaler_->lastSize, rect_->size());
    }
    // Wrapped at 190 the vertical mode needs more lines than one at 1000.
    EXPECT_GT(preferred(190, kInfinity).y, preferred(1000, kInfinity).y);
}

TEST_F(TMPScalerTest, OnlyAChangedTextOrSizeOrARefreshMeasuresAgain) {
    world_->step();
    ASSERT_EQ(measurement_->count, 1);
    const Vector2 fitted = rect_->size();
    // The size it has just set is recorded, so the following frames do not measure again.
    world_->step();
    world_->step();
    EXPECT_EQ(measurement_->count, 1);

    // Limits and padding take effect only at the next update.
    scaler_->padding = {40, 40};
    scaler_->maxSize = {100, kInfinity};
    world_->step();
    EXPECT_EQ(measurement_->count, 1);
    EXPECT_EQ(rect_->size(), fitted);
    scaler_->Refresh();
    world_->step();
    EXPECT_EQ(measurement_->count, 2);
    EXPECT_EQ(rect_->size().x, preferred(100, kInfinity).x + 40);

    // A size change closer than 1e-5 is no change; a larger one is.
    const Vector2 before = rect_->size();
    rect_->sizeDelta.x += 5e-6f;
    world_->step();
    EXPECT_EQ(measurement_->count, 2);
    rect_->sizeDelta.x += 1.0f;
    world_->step();
    EXPECT_EQ(measurement_->count, 3);
    EXPECT_EQ(rect_->size(), before);  // fitted to the text again

    label_->set_text(Text::from_utf8("Short"));
    world_->step();
    EXPECT_EQ(measurement_->count, 4);
    EXPECT_EQ(rect_->size(), preferred(100, kInfinity) + Vector2(40, 40));

    // Refresh is published by name, for state machines.
    EXPECT_TRUE(call_method(label_->game_object(), "Refresh").ok());
    world_->step();
    EXPECT_EQ(measurement_->count, 5);
}

TEST_F(TMPScalerTest, EveryWayTheStringsCanComeApartIsNoticedAndOnlyThat) {
    // Same length as kSentence, so that a string written in place of it keeps its buffer.
    const char* kOther = "B label whose box follows the text that it shows";
    GameObject& twin = world_->scene().create("Twin");
    twin.add_component<TextLabel>().set_text(Text::from_utf8(kSentence));
    GameObject& stranger = world_->scene().create("Stranger");
    stranger.add_component<TextLabel>().set_text(Text::from_utf8(kOther));
    auto write_label_field = [](TextLabel& label, const char* text) {
        Fields fields;
        label.describe(fields);
        for (const FieldInfo& f : fields.list())
            if (f.name == "text") *std::get<Text*>(f.target) = Text::from_utf8(text);
    };
    struct Case {
        const char* name;
        std::function<void(TMPScalerTest&)> change;
        bool measures;
    };
    const Case cases[] = {
        {"the label set to another string", [&](TMPScalerTest& t) { t.label_->set_text(Text::from_utf8(kOther)); }, true},
        {"the label's text written through its field list", [&](TMPScalerTest& t) { write_label_field(*t.label_, kOther); },
         true},
        {"the same string set again", [](TMPScalerTest& t) { t.label_->set_text(Text::from_utf8(kSentence)); }, false},
        {"lastText assigned another string", [&](TMPScalerTest& t) { t.scaler_->lastText = Text::from_utf8(kOther); }, true},
        {"lastText set to none", [](TMPScalerTest& t) { t.scaler_->lastText.set_none(); }, true},
        {"lastText assigned the label's string", [](TMPScalerTest& t) { t.scaler_->lastText = t.label_->text(); }, false},
        {"text retargeted to a label with the same string", [&](TMPScalerTest& t) { t.scaler_->text = &twin; }, false},
        {"text retargeted to a label with another string", [&](TMPScalerTest& t) { t.scaler_->text = &stranger; }, true},
        {"the state read by the dump", [](TMPScalerTest& t) { dump_world(t.world()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settled on the caption's own label, unchanged for a frame.
        label_->set_text(Text::from_utf8(kSentence));
        scaler_->text = &label_->game_object();
        world_->step();
        world_->step();
        const int before = measurement_->count;
        c.change(*this);
        world_->step();
        EXPECT_EQ(measurement_->count - before, c.measures ? 1 : 0);
        // Whatever the frame did, it leaves lastText equal to the label's string and settles.
        EXPECT_EQ(scaler_->lastText, scaler_->label()->text());
        world_->step();
        EXPECT_EQ(measurement_->count - before, c.measures ? 1 : 0);
    }
}

TEST_F(TMPScalerTest, NoLabelDoesNothingAndANoneTextOnAZeroRectangleCountsAsUnchanged) {
    scaler_->text = ObjectRef();
    world_->step();
    EXPECT_EQ(measurement_->count, 0);
    EXPECT_EQ(rect_->size(), Vector2(200, 50));
    // lastText starts as none and lastSize as (0, 0): a label holding none on an empty rectangle
    // matches them.
    scaler_->text = &label_->game_object();
    label_->set_text(Text::none());
    rect_->sizeDelta = {0, 0};
    world_->step();
    EXPECT_EQ(measurement_->count, 0);
    // A destroyed label object reads as none.
    label_->set_text(Text::from_utf8("x"));
    GameObject& other = world_->scene().create("Other");
    other.add_component<TextLabel>().set_text(Text::from_utf8("elsewhere"));
    scaler_->text = &other;
    world_->scene().destroy(other);
    world_->scene().flush_destroyed();
    world_->step();
    EXPECT_EQ(measurement_->count, 0);
}

TEST(TMPScalerScene, FieldsLoadWithInfinityAndReferencesAreChecked) {
    World world(effects_registry());
    const char* scene = R"({"format": "korvex-scene", "version": 1, "objects": [
        {"name": "Label", "components": [{"class": "RectTransform"}, {"class": "TextLabel", "fields": {"text": "Hi"}},
          {"class": "TMPScaler", "fields": {"text": "Label", "maxSize": [300, "Infinity"], "controlAxes": "Vertical"}}]}]})";
    const LoadResult ok = load_scene_text(scene, "label.json", world);
    ASSERT_TRUE(ok.ok()) << ok.errors[0].message;
    const auto& s = *world.scene().find("Label")->get_component<TMPScaler>();
    EXPECT_EQ(s.maxSize, Vector2(300, kInfinity));
    EXPECT_EQ(s.controlAxes, TMPScaler::Mode::Vertical);
    const std::string dump = dump_world(world);
    EXPECT_NE(dump.find(R"("maxSize": [300.0, "Infinity"])"), std::string::npos) << dump;

    struct Case {
        const char* objects;
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        // The text names an object without a label (declared later in the file).
        {R"([{"name": "A", "components": [{"class": "RectTransform"}, {"class": "TMPScaler", "fields": {"text": "B"}}]},
             {"name": "B"}])",
         "/objects/0/components/1/fields/text", "has no TextLabel"},
        {R"([{"name": "A", "components": [{"class": "TMPScaler"}]}])", "/objects/0/components/0", "has none"},
        {R"([{"name": "A", "components": [{"class": "RectTransform"}, {"class": "TMPScaler", "fields": {"maxSize": [1, "inf"]}}]}])",
         "/objects/0/components/1/fields/maxSize/1", "\"Infinity\""},
        {R"([{"name": "A", "components": [{"class": "TextLabel", "fields": {"font": "/no/such/font.ttf"}}]}])",
         "/objects/0/components/0/fields/font", "/no/such/font.ttf"},
        {R"([{"name": "A", "components": [{"class": "TextLabel", "fields": {"fontSize": 0}}]}])",
         "/objects/0/components/0/fields/fontSize", "above 0"},
    };
    for (const Case& c : cases) {
        World w(effects_registry());
        const std::string text = std::string(R"({"format": "korvex-scene", "version": 1, "objects": )") + c.objects + "}";
        const LoadResult r = load_scene_text(text, "bad.json", w);
        ASSERT_EQ(r.errors.size(), 1u) << c.objects;
        EXPECT_EQ(r.errors[0].path, c.path);
        EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos) << r.errors[0].message;
    }
}

}  // namespace
}  // namespace korvex::test
