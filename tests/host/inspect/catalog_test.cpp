/*
 * Checks the class catalog built from a registry: what each class declares through describe(), and
 * the values its fields hold before anyone sets them. Each test fills a fresh registry with the
 * host's classes plus one local component, then reads it either one class at a time by name or as
 * the whole list turned into JSON. The expectations are taken from real declarations, so changing
 * a default, a help text or the field order of SendEvent, Wait or Gauge breaks them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "korvex/host/inspect/catalog.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"

namespace korvex {
namespace {

enum class Mode { slow, fast };
// Passed along with the field in describe(), this table is what lets the catalog report the
// default as "fast" rather than 1.
const EnumType kModeType{"Mode", {{"slow", 0}, {"fast", 1}}};

// A component whose constructor defaults the catalog must report, one field of each plain shape.
class Gauge final : public Component {
public:
    static constexpr std::string_view kClassName = "Gauge";
    float level = 0.25f;
    Text label = Text(u"a|b");
    Mode mode = Mode::fast;
    std::vector<int> marks = {1, 2};
    Vector3 offset{1, 2, 3};
    void describe(Fields& f) override {
        // Being required does not remove the default: level is still expected to report 0.25.
        f.add("level", level, {.required = true, .help = "fill level"});
        f.add("label", label);
        f.add("mode", mode, kModeType);
        f.add("marks", marks);
        f.add("offset", offset);
    }
};

Registry host_registry() {
    Registry r;
    register_host(r);
    r.add_component<Gauge>("Test", "A test gauge.");
    return r;
}

TEST(Catalog, ReportsDeclarationsAndResetValues) {
    const Registry registry = host_registry();
    const auto send = catalog_entry(registry, "SendEvent");
    ASSERT_TRUE(send);
    EXPECT_EQ(send->kind, "action");
    EXPECT_EQ(send->category, "Events");
    // An assert, because the indexing below needs three fields; more may follow them without
    // breaking the test.
    ASSERT_GE(send->fields.size(), 3u);
    // Declaration order, shapes, required flags and reset values (read after on_reset).
    EXPECT_EQ(send->fields[0].name, "sendEvent");
    EXPECT_EQ(send->fields[0].shape, "event");
    EXPECT_TRUE(send->fields[0].required);
    EXPECT_EQ(send->fields[0].reset_json, "null");
    EXPECT_EQ(send->fields[0].reset_text, "none");
    EXPECT_EQ(send->fields[1].name, "delay");
    EXPECT_EQ(send->fields[1].reset_json, "0.0");
    EXPECT_FALSE(send->fields[1].required);
    EXPECT_EQ(send->fields[2].name, "target");
    EXPECT_EQ(send->fields[2].reset_json, "\"ownMachine\"");
    EXPECT_EQ(send->fields[2].members, (std::vector<std::string>{"ownMachine", "gameObject", "broadcast"}));

    const auto gauge = catalog_entry(registry, "Gauge");
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge->kind, "component");
    ASSERT_EQ(gauge->fields.size(), 5u);
    EXPECT_EQ(gauge->fields[0].reset_json, "0.25");
    EXPECT_EQ(gauge->fields[1].reset_json, "\"a|b\"");
    EXPECT_EQ(gauge->fields[2].reset_text, "fast");
    EXPECT_EQ(gauge->fields[3].reset_json, "[1,2]");
    EXPECT_EQ(gauge->fields[4].reset_text, "(1, 2, 3)");

    // A misspelt name finds nothing, not the nearest class.
    EXPECT_FALSE(catalog_entry(registry, "SendEvnt"));
}

TEST(Catalog, JsonListsEveryClassAndTextIsReadable) {
    const Registry registry = host_registry();
    const auto entries = catalog_entries(registry);
    const auto json = nlohmann::json::parse(catalog_json(entries));
    ASSERT_TRUE(json.is_array());
    // One entry per registered class, so a dropped or doubled class changes the count.
    EXPECT_EQ(json.size(), registry.actions().size() + registry.components().size());
    // Actions first, then components.
    EXPECT_EQ(json.front()["kind"], "action");
    EXPECT_EQ(json.back()["kind"], "component");
    // Comparing neighbours is enough: if an action came anywhere after a component, some adjacent
    // pair would go from component to action.
    for (std::size_t i = 1; i < json.size(); ++i)
        EXPECT_FALSE(json[i - 1]["kind"] == "component" && json[i]["kind"] == "action") << json[i]["name"];
    for (const auto& e : json) {
        EXPECT_FALSE(e["category"].get<std::string>().empty()) << e["name"];
        EXPECT_FALSE(e["help"].get<std::string>().empty()) << e["name"];
        for (const auto& f : e["fields"]) EXPECT_TRUE(f.contains("reset")) << e["name"] << "." << f["name"];
    }

    const auto wait = catalog_entry(registry, "Wait");
    ASSERT_TRUE(wait);
    // Compared exactly, padding included: finishEvent is not required, so that column is blank but
    // keeps its width.
    EXPECT_EQ(catalog_text(*wait),
              "Wait (action, Time)\n"
              "  Waits a number of seconds of frame time, then sends an event and finishes.\n"
              "  time         float, 0 or more  required  reset 1     seconds of frame time to wait\n"
              "  finishEvent  event                       reset none  sent when the time is up\n");
}

}  // namespace
}  // namespace korvex
