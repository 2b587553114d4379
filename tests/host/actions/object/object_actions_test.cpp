// The object actions, loaded from scene JSON and run over frames.

#include <string>
#include <vector>

#include "host/actions/action_scene.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"

namespace korvex::test {
namespace {

/// A component with fields of the shapes the field actions meet: ranged, text, key material, a list.
class Gauge final : public Component {
public:
    static constexpr std::string_view kClassName = "Gauge";
    float level = 0.5f;
    Text label = Text::empty_text();
    Text key = Text::empty_text();
    std::vector<int> marks;
    void describe(Fields& f) override {
        f.add("level", level, {.help = "0 to 1", .min = 0.0, .max = 1.0});
        f.add("label", label, {.help = "a label"});
        f.add("key", key, {.help = "a key", .secret = true});
        f.add("marks", marks, {.help = "marks"});
    }
};

class ObjectActions : public ActionScene {
protected:
    ObjectActions() { registry_.add_component<Gauge>("Test"); }

    /// "P" holds the machine (state "Run" with `actions`, then "Done", "Yes", "No"); "Root" has
    /// children Kid, Kid and Arm/Hand; "Off" is inactive; "G" has a Gauge.
    LoadResult load_run(const std::string& actions, const std::string& run_transitions = "") {
        const std::string machine = machine_object(
            R"({"name": "o", "type": "game_object"}, {"name": "o2", "type": "game_object", "value": "Hand"},
               {"name": "b", "type": "bool"}, {"name": "f", "type": "float"}, {"name": "t", "type": "text", "value": "hi"})",
            R"({"name": "Run", "actions": [)" + actions +
                R"(], "transitions": [{"event": "FINISHED", "to": "Done"}, {"event": "YES", "to": "Yes"}, {"event": "NO", "to": "No"})" +
                run_transitions + R"(]}, {"name": "Done"}, {"name": "Yes"}, {"name": "No"})",
            R"(["YES", "NO"])");
        return load_objects(
            machine + R"(, {"name": "Root", "children": [{"name": "Kid"}, {"name": "Kid", "children": [{"name": "Toy"}]},
            {"name": "Arm", "children": [{"name": "Hand"}]}]}, {"name": "Off", "active": false, "children": [{"name": "Under"}]},
            {"name": "G", "components": [{"class": "Gauge", "fields": {"level": 0.25, "label": "gauge"}}]})");
    }
    GameObject* object(const std::string& name) { return world_->scene().find_including_inactive(name); }
    std::string path_of(const std::string& variable) {
        const GameObject* g = m().find_variable(variable)->get<ObjectRef>().get();
        if (!g) return "none";
        std::string p = g->name();
        for (const Transform* t = g->transform().parent(); t; t = t->parent()) p = t->game_object().name() + "/" + p;
        return p;
    }
};

TEST_F(ObjectActions, FindByNameOrPath) {
    struct Case {
        const char* name;
        bool inactive;
        const char* found;  // the path found, or "none"
    } cases[] = {
        {"Hand", false, "Root/Arm/Hand"}, {"Root/Kid", false, "Root/Kid"},  {"Root/Kid[1]/Toy", false, "Root/Kid/Toy"},
        {"Root/Kid[2]", false, "none"},   {"Root//Kid", false, "none"},     {"Root/", false, "none"},
        {"Nobody", false, "none"},        {"Under", false, "none"},         {"Under", true, "Off/Under"},
        {"Off/Under", false, "none"},     {"Off/Under", true, "Off/Under"}, {"", false, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load_run(std::string(R"({"class": "FindObject", "params": {"objectName": ")") + c.name +
                             R"(", "includeInactive": )" + (c.inactive ? "true" : "false") +
                             R"(, "storeObject": {"var": "o"}, "foundEvent": "YES", "notFoundEvent": "NO"}})")
                        .ok());
        world_->step();
        EXPECT_EQ(path_of("o"), c.found);
        EXPECT_EQ(state(), std::string(c.found) == "none" ? "No" : "Yes");
    }
}

TEST_F(ObjectActions, ActiveFlagsAndComparisons) {
    struct Case {
        const char* name;
        std::string action;
        const char* state;
    } cases[] = {
        {"an inactive parent makes a child inactive in the hierarchy",
         R"({"class": "GetActive", "params": {"gameObject": "Off/Under", "trueEvent": "YES", "falseEvent": "NO"}})", "No"},
        {"though its own flag is on",
         R"({"class": "GetActive", "params": {"gameObject": "Off/Under", "inHierarchy": false, "trueEvent": "YES", "falseEvent": "NO"}})",
         "Yes"},
        {"the owner is active", R"({"class": "GetActive", "params": {"trueEvent": "YES", "falseEvent": "NO"}})", "Yes"},
        {"an unset object reads as inactive",
         R"({"class": "GetActive", "params": {"gameObject": {"var": "o"}, "trueEvent": "YES", "falseEvent": "NO"}})", "No"},
        {"same object",
         R"({"class": "CompareObjects", "params": {"gameObject1": "Root/Arm/Hand", "gameObject2": {"var": "o2"},
            "equalEvent": "YES", "notEqualEvent": "NO"}})",
         "Yes"},
        {"none equals none",
         R"({"class": "CompareObjects", "params": {"gameObject1": {"var": "o"}, "gameObject2": {"var": "o"},
            "equalEvent": "YES", "notEqualEvent": "NO"}})",
         "Yes"},
        {"two objects of one name differ",
         R"({"class": "CompareObjects", "params": {"gameObject1": "Root/Kid", "gameObject2": {"var": "o"},
            "equalEvent": "YES", "notEqualEvent": "NO"}})",
         "No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult loaded = load_run(c.action);
        ASSERT_TRUE(loaded.ok()) << first_error(loaded);
        if (std::string(c.name) == "two objects of one name differ")
            m().find_variable("o")->set_value(ObjectRef(&object("Root")->transform().children().at(1)->game_object()));
        world_->step();
        EXPECT_EQ(state(), c.state);
    }

    ASSERT_TRUE(load_run(R"({"class": "SetActive", "params": {"gameObject": "Off", "active": true}},
                            {"class": "SetActive", "params": {"gameObject": "Root", "active": false}})")
                    .ok());
    world_->step();
    EXPECT_TRUE(object("Under")->active_in_hierarchy());
    EXPECT_FALSE(object("Hand")->active_in_hierarchy());
}

TEST_F(ObjectActions, DestroyAtOnceOrAfterADelay) {
    // A delay ends when a Wait of the same time does (the Wait's event comes after the destroy, in
    // action order), and the object goes at the end of that frame.
    ASSERT_TRUE(load_run(R"({"class": "DestroyObject", "params": {"gameObject": "Root/Arm", "delay": 0.25}},
                            {"class": "DestroyObject", "params": {"gameObject": "Root/Kid"}},
                            {"class": "Wait", "params": {"time": 0.25, "finishEvent": "YES"}})")
                    .ok());
    world_->step();
    EXPECT_EQ(world_->scene().find("Kid"), object("Kid"));  // only the second Kid is left
    EXPECT_EQ(object("Kid")->transform().children().size(), 1u);
    int steps = 1;
    while (state() == "Run" && steps < 10) {
        ASSERT_NE(object("Hand"), nullptr);
        world_->step();
        ++steps;
    }
    EXPECT_EQ(state(), "Yes");
    EXPECT_EQ(object("Arm"), nullptr);
    EXPECT_EQ(object("Hand"), nullptr);
}

TEST_F(ObjectActions, DestroyingTheObjectThatHoldsTheRunningMachineIsSafe) {
    // The machine goes on to the end of its frame (the action after the destroy runs, the
    // transition is taken), and the object with its machine is gone after it.
    ASSERT_TRUE(load_run(R"({"class": "DestroyObject", "params": {}}, {"class": "DestroyObject", "params": {}},
                            {"class": "SetActive", "params": {"gameObject": "Off"}})")
                    .ok());
    world_->step();
    EXPECT_EQ(object("P"), nullptr);
    EXPECT_TRUE(object("Off")->active_self());
    EXPECT_TRUE(world_->machines().empty());
    world_->step();  // and later frames run without it
    EXPECT_TRUE(log_->lines.empty()) << log_text();
}

TEST_F(ObjectActions, ComponentFieldsByName) {
    ASSERT_TRUE(load_run(R"({"class": "GetComponentField", "params": {"gameObject": "G", "componentClass": "Gauge",
                                "fieldName": "level", "floatValue": {"var": "f"}}},
                            {"class": "SetComponentField", "params": {"gameObject": "G", "componentClass": "Gauge",
                                "fieldName": "label", "textValue": {"var": "t"}}})")
                    .ok());
    world_->step();
    EXPECT_EQ(value("f"), "0.25");
    auto& gauge = *dynamic_cast<Gauge*>(object("G")->find_component("Gauge"));
    EXPECT_EQ(gauge.label, Text(u"hi"));

    // A value outside the field's declared range is refused, as in a scene file.
    for (const char* level : {"1.5", "-0.5"}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(
            load_run(std::string(R"({"class": "SetComponentField", "params": {"gameObject": "G", "componentClass": "Gauge",
                                "fieldName": "level", "floatValue": )") +
                     level + "}}")
                .ok());
        world_->step();
        EXPECT_FLOAT_EQ(dynamic_cast<Gauge*>(object("G")->find_component("Gauge"))->level, 0.25f);
        EXPECT_THAT(log_text(), testing::HasSubstr("field \"level\" must be 0 to 1: not set"));
    }

    // A missing component is an error at run time, not a crash.
    ASSERT_TRUE(load_run(R"({"class": "GetComponentField", "params": {"gameObject": "Root", "componentClass": "Gauge",
                                "fieldName": "level", "floatValue": {"var": "f"}}})")
                    .ok());
    world_->step();
    EXPECT_THAT(log_text(), testing::HasSubstr("\"Root\" has no \"Gauge\" component"));
}

TEST_F(ObjectActions, TheLoaderChecksComponentFieldsAgainstTheCatalog) {
    struct Case {
        const char* params;
        const char* error;
    } cases[] = {
        {R"("componentClass": "Guage", "fieldName": "level", "floatValue": 1)",
         "params/componentClass: unknown component class \"Guage\"; did you mean \"Gauge\"?"},
        {R"("componentClass": "Gauge", "fieldName": "levle", "floatValue": 1)",
         "params/fieldName: \"Gauge\" declares no field \"levle\"; did you mean \"level\"?"},
        {R"("componentClass": "Gauge", "fieldName": "key", "textValue": "x")", "is key material"},
        {R"("componentClass": "Gauge", "fieldName": "marks", "intValue": 1)", "only fields of one text, int, float"},
        {R"("componentClass": "Gauge", "fieldName": "level", "intValue": 1)", "holds float values: set floatValue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        const LoadResult loaded =
            load_run(std::string(R"({"class": "SetComponentField", "params": {"gameObject": "G", )") + c.params + "}}");
        EXPECT_THAT(first_error(loaded), testing::HasSubstr(c.error));
    }
}

}  // namespace
}  // namespace korvex::test
