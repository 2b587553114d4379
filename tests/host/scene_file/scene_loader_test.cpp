#include "korvex/host/scene_file/scene_loader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "korvex/host/actions/set_int_value.h"
#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

// The gap between 0 and 5 is deliberate input for the checks: a loader that stored a member's
// position in the list would give 1 for Angry, not 5. The table in kMood has to repeat the values
// of the C++ enum, because names from the file are turned into values through it.
enum class Mood { Calm, Angry = 5 };
const EnumType kMood{"Mood", {{"Calm", 0}, {"Angry", 5}}};
// No field or parameter uses this enumeration. It is registered so that the message for an unknown
// enumeration has two names to list: "expected one of Mood, Weather".
const EnumType kWeather{"Weather", {{"Rain", 0}, {"Sun", 1}}};

/// Every bindable parameter shape, with reset values that differ from the kinds' defaults.
class ProbeAction final : public Action {
public:
    static constexpr std::string_view kClassName = "ProbeAction";

    TextParam text;
    IntParam count;
    FloatParam speed;
    BoolParam flag;
    VectorParam offset;
    ColorParam tint;
    GameObjectParam target;
    ObjectParam asset;
    MaterialParam material;
    EnumParam mood;
    // The element kind is fixed here and decides which variables can be bound: an int[] variable
    // is accepted for layers, while a text[] variable is refused at load.
    ArrayParam layers{Kind::Int};
    ArrayParam moods{Kind::Enum};
    EventParam done;
    OwnerParam gameObject;
    // In these lists each element is a parameter of its own, unlike layers, which is bound to a
    // variable as a whole. That is why "names" in the scene below can mix a constant, a variable
    // and a null.
    std::vector<TextParam> names;
    std::vector<IntParam> numbers;
    std::vector<FloatParam> weights;
    std::vector<GameObjectParam> targets;
    std::vector<EventParam> events;

    // The strings are the keys under "params" in a scene, and the loader writes through the
    // members registered with them. A member that is not added here cannot be set from a scene,
    // and a key that is not added is reported as unknown.
    void describe(Fields& f) override {
        f.add("text", text).add("count", count).add("speed", speed).add("flag", flag).add("offset", offset);
        f.add("tint", tint).add("target", target).add("asset", asset).add("material", material);
        // The enum_type option supplies the member names a constant may use. It applies to a
        // single value and to the elements of an array alike, so "Angyr" inside "moods" is
        // reported as an unknown member of Mood.
        f.add("mood", mood, {.enum_type = &kMood}).add("layers", layers).add("moods", moods, {.enum_type = &kMood});
        // The range on numbers applies to each constant in the list: 3 and 10 pass and -1 is
        // refused. An element bound to a variable has no value to check at load and passes.
        f.add("done", done).add("gameObject", gameObject).add("names", names).add("numbers", numbers, {.min = 0, .max = 10});
        f.add("weights", weights).add("targets", targets).add("events", events);
    }
    // These values are in place before the scene's parameters are applied. A parameter that the
    // scene leaves out keeps them, so count stays 7, while an explicit null replaces them, so text
    // ends as none.
    void on_reset() override {
        text = TextParam(Text(u"reset"));
        count = IntParam(7);
        speed = FloatParam(1.0f);
        done.set_none();
        gameObject.set_owner();
    }
    // Sending the event on entry lets one step show a transition: in the first scene "done" is GO,
    // which takes the machine from Idle to Done. In Done the parameter keeps the none from
    // on_reset, and the machine stays there.
    void on_enter() override {
        send_event(done);
        finish();
    }
};

/// Every plain field shape, and two parameter shapes that a component takes as constants.
class ProbeComponent final : public Component {
public:
    static constexpr std::string_view kClassName = "ProbeComponent";

    Text label;
    // The defaults 2 and 1.5 differ from the -4 and 0.25 that the scene gives, so a field the
    // loader failed to write would show.
    int repeat = 2;
    float scale = 1.5f;
    bool everyFrame = false;
    Vector3 axis;
    Color color;
    ObjectRef root;
    MaterialRef skin;
    // A plain C++ enum rather than an EnumParam, so describe passes kMood as an argument of its
    // own and not as an option.
    Mood mood = Mood::Calm;
    std::vector<Text> tags;
    std::vector<int> ids;
    std::vector<float> curve;
    std::vector<ObjectRef> others;
    std::vector<Vector3> points;
    // A {"var": ...} here is refused at load with a message that a component field takes a
    // constant.
    IntParam threshold;
    // The name is not checked against a machine's "events": the scene below gives "ANY", which its
    // machine does not declare, and loads without an error.
    EventParam signal;
    // A count rather than a flag, so that a second on_created call would show as 2.
    int created = 0;

    void describe(Fields& f) override {
        f.add("label", label).add("repeat", repeat).add("scale", scale).add("everyFrame", everyFrame);
        // Because root is required, each ProbeComponent in the scenes below names one, even where
        // the case is about another field. Without it the expected errors would gain an entry.
        f.add("axis", axis).add("color", color).add("root", root, {.required = true}).add("skin", skin);
        // The minimum for ids holds for each element: in [1, 0] the second is reported, at
        // "ids/1".
        f.add("mood", mood, kMood).add("tags", tags).add("ids", ids, {.min = 1}).add("curve", curve).add("others", others);
        f.add("points", points).add("threshold", threshold).add("signal", signal);
    }
    void on_created() override { ++created; }
};

// GoogleTest builds a new fixture for each test, so registrations do not carry over. The worlds
// are locals of the test bodies and are destroyed before the registry they were built from.
class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() {
        registry.add_action<SetIntValue>("Variables");
        registry.add_action<ProbeAction>("Test");
        registry.add_component<ProbeComponent>("Test");
        // A variable names its enumeration by string, as in "enum": "Mood", so the type has to be
        // in the registry as well as in the describe calls.
        registry.add_enum(kMood);
        registry.add_enum(kWeather);
    }
    Registry registry;
};

// Some references point forward: the component's root is "Player/Hand", while the child Hand comes
// last in the object, so names can only be resolved once the objects are known. In the machine,
// Idle first sets score from 1 to 3 and then sends GO, which leads to Done. Other tests load the
// same text and count on its two objects, on the name "Player" and on ProbeComponent, so a change
// here reaches them too.
constexpr std::string_view kHappyScene = R"({
  "$schema": "../docs/schemas/scene.schema.json",
  "format": "korvex-scene", "version": 1,
  "description": "every field shape",
  "settings": {"delta_time": 0.02, "fixed_delta_time": 0.01, "buttons": ["Fire1"], "platform": "android",
               "sleep_timeout": 30, "android_player_class": "org/example/Player$Inner"},
  "materials": [{"name": "Red", "colors": {"_Color": [1, 0, 0]}}],
  "objects": [
    {"name": "Player", "layer": 3,
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [{"class": "ProbeComponent", "fields": {
        "label": "h\u00e9llo", "repeat": -4, "scale": 0.25, "everyFrame": true, "axis": [0, 1, 0],
        "color": [0.5, 0.5, 0.5, 0.5], "root": "Player/Hand", "skin": "Red", "mood": "Angry",
        "tags": ["a", null], "ids": [1, 2], "curve": [0.5], "others": ["Hand", null], "points": [[1, 1, 1]],
        "threshold": 9, "signal": "ANY"}}],
     "machines": [{"name": "Main", "start": "Idle",
       "variables": [
         {"name": "score", "type": "int", "value": 1},
         {"name": "title", "type": "text", "value": "T"},
         {"name": "keys", "type": "text[]", "value": ["a", "b"]},
         {"name": "mood", "type": "enum", "enum": "Mood", "value": "Angry"},
         {"name": "who", "type": "game_object", "value": "Hand"},
         {"name": "layers", "type": "int[]", "value": [0, 3]}],
       "events": ["GO", "RESET"],
       "global_transitions": [{"event": "RESET", "to": "Idle"}],
       "states": [
         {"name": "Idle",
          "actions": [
            {"class": "SetIntValue", "params": {"intVariable": {"var": "score"}, "intValue": 3}},
            {"class": "ProbeAction", "params": {
               "text": null, "speed": 2.5, "flag": true, "offset": [1, 2, 3], "tint": [0, 1, 0],
               "target": {"var": "who"}, "asset": "Red", "material": "Red", "mood": {"var": "mood"},
               "layers": {"var": "layers"}, "moods": ["Calm", "Angry"], "done": "GO",
               "gameObject": {"object": "Hand"}, "names": ["x", {"var": "title"}, null],
               "numbers": [1, {"var": "score"}], "weights": [0.5], "targets": ["Player", {"var": "who"}],
               "events": ["GO", null]}}],
          "transitions": [{"event": "GO", "to": "Done"}]},
         {"name": "Done", "actions": [{"class": "ProbeAction", "params": {"gameObject": "owner"}}]}]}],
     "children": [{"name": "Hand", "active": false}]}],
  "input": [{"frame": 0, "mouse": [100, 200], "press": "Fire1"}]
})";

TEST_F(SceneLoaderTest, LoadsEveryShapeAndRunsAFrame) {
    World world(registry);
    const LoadResult result = load_scene_text(kHappyScene, "happy.json", world);
    for (const auto& e : result.errors) ADD_FAILURE() << e.to_string();
    // Stops here if the load failed, because the lines below follow pointers into the loaded
    // scene.
    ASSERT_TRUE(result.ok());

    EXPECT_EQ(world.settings().delta_time, 0.02f);
    EXPECT_EQ(world.settings().fixed_delta_time, 0.01f);
    EXPECT_EQ(world.settings().platform, Platform::Android);
    EXPECT_EQ(world.sleep_timeout(), 30);
    EXPECT_EQ(world.settings().android_player_class, "org/example/Player$Inner");
    GameObject* player = world.scene().find("Player");
    // Hand is loaded with "active": false, hence the lookup that covers inactive objects.
    GameObject* hand = world.scene().find_including_inactive("Hand");
    ASSERT_TRUE(player && hand);
    EXPECT_EQ(player->layer(), 3);
    EXPECT_EQ(player->transform().local_position(), Vector3(1, 2, 3));
    EXPECT_EQ(player->transform().local_scale(), Vector3(2, 2, 2));
    // The angle is compared with a tolerance, while position and scale must come back exactly.
    EXPECT_NEAR(player->transform().local_euler_angles().y, 90.0f, 1e-3f);
    EXPECT_EQ(hand->transform().parent(), &player->transform());
    EXPECT_FALSE(hand->active_self());
    auto red = std::dynamic_pointer_cast<Material>(world.scene().find_asset("Red"));
    ASSERT_TRUE(red);
    // The scene gives only three components, [1, 0, 0]; the missing alpha is read as 1.
    EXPECT_EQ(red->colors.at("_Color"), Color(1, 0, 0, 1));

    auto* c = player->get_component<ProbeComponent>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->created, 1);
    EXPECT_EQ(c->label, Text::from_utf8("h\xc3\xa9llo"));
    EXPECT_EQ(c->repeat, -4);
    EXPECT_EQ(c->scale, 0.25f);
    EXPECT_TRUE(c->everyFrame);
    EXPECT_EQ(c->axis, Vector3(0, 1, 0));
    EXPECT_EQ(c->color, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(c->root.get(), hand);
    EXPECT_EQ(c->skin, red);
    EXPECT_EQ(c->mood, Mood::Angry);
    ASSERT_EQ(c->tags.size(), 2u);
    // A null in a list of texts stays in the list as a none entry, so the size remains 2.
    EXPECT_TRUE(c->tags[1].is_none());
    EXPECT_EQ(c->ids, (std::vector<int>{1, 2}));
    EXPECT_EQ(c->curve, (std::vector<float>{0.5f}));
    ASSERT_EQ(c->others.size(), 2u);
    EXPECT_EQ(c->others[0].get(), hand);
    EXPECT_FALSE(c->others[1].present());
    EXPECT_EQ(c->points, (std::vector<Vector3>{{1, 1, 1}}));
    EXPECT_EQ(c->threshold.value(), 9);
    EXPECT_EQ(c->signal.name(), "ANY");

    auto* m = player->get_component<StateMachine>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->find_variable("who")->get<ObjectRef>().get(), hand);
    EXPECT_EQ(m->find_variable("keys")->array().get<Text>(1), Text(u"b"));
    EXPECT_EQ(m->find_variable("mood")->get<EnumValue>().value, 5);
    // The cast is not checked at run time. It is right only as long as the second action of Idle
    // in kHappyScene is a ProbeAction.
    auto& probe = static_cast<ProbeAction&>(*m->find_state("Idle")->actions()[1]);
    EXPECT_TRUE(probe.text.is_none());
    EXPECT_EQ(probe.count.value(), 7) << "not given: keeps the reset value";
    EXPECT_EQ(probe.speed.value(), 2.5f);
    EXPECT_EQ(probe.tint.value(), Color(0, 1, 0, 1));
    // Compares addresses: the parameter must refer to the machine's own variable. Holding a copy
    // of its value would miss later changes.
    EXPECT_EQ(probe.target.variable(), m->find_variable("who"));
    EXPECT_EQ(probe.asset.value(), red);
    EXPECT_EQ(probe.mood.variable(), m->find_variable("mood"));
    EXPECT_EQ(probe.layers.variable(), m->find_variable("layers"));
    ASSERT_EQ(probe.moods.array().size(), 2u);
    EXPECT_EQ(probe.moods.array().get<EnumValue>(1).value, 5);
    // The three-way choice of this parameter shows in its mode: {"object": "Hand"} gives Specified
    // with the object set, and the string "owner", read back from the state Done below, gives
    // Owner.
    EXPECT_EQ(probe.gameObject.mode, OwnerParam::Mode::Specified);
    EXPECT_EQ(probe.gameObject.object.value().get(), hand);
    ASSERT_EQ(probe.names.size(), 3u);
    EXPECT_EQ(probe.names[1].variable(), m->find_variable("title"));
    EXPECT_TRUE(probe.names[2].is_none());
    EXPECT_EQ(probe.targets[0].value().get(), player);
    EXPECT_TRUE(probe.events[1].is_none());
    auto& owner_probe = static_cast<ProbeAction&>(*m->find_state("Done")->actions()[0]);
    EXPECT_EQ(owner_probe.gameObject.mode, OwnerParam::Mode::Owner);

    // One frame is enough for all that follows: the input entry for frame 0 is applied, Idle runs
    // its two actions, and GO takes the machine to Done. The mouse position [100, 200] comes back
    // as a vector with z = 0.
    world.step();
    EXPECT_EQ(m->find_variable("score")->get<int>(), 3);
    ASSERT_NE(m->active_state(), nullptr);
    EXPECT_EQ(m->active_state()->name(), "Done");
    EXPECT_EQ(world.input().mouse_position(), Vector3(100, 200, 0));
    EXPECT_TRUE(world.input().button("Fire1"));
}

TEST_F(SceneLoaderTest, AnInputScriptSetGivesTheVariableItsValueAtTheStartOfItsFrame) {
    World world(registry);
    const auto r = load_scene_text(R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "machines": [
        {"name": "M", "variables": [{"name": "n", "type": "int", "value": 1}, {"name": "v", "type": "vector"}],
         "states": [{"name": "S"}]}]}],
        "input": [{"frame": 2, "set": {"object": "A", "variable": "n", "value": 7}},
                  {"frame": 2, "set": {"object": "A", "machine": "M", "variable": "v", "value": [1, 2, 3]}}]})",
                                   "set.json", world);
    ASSERT_TRUE(r.ok()) << r.errors.front().to_string();
    const Variable& n = *world.machines().front()->find_variable("n");
    world.run(2);
    EXPECT_EQ(n.get<int>(), 1);
    world.step();
    EXPECT_EQ(n.get<int>(), 7);
    EXPECT_EQ(world.machines().front()->find_variable("v")->get<Vector3>(), Vector3(1, 2, 3));
}

TEST_F(SceneLoaderTest, WithoutAwakenTheSceneStaysLoading) {
    World world(registry);
    // With awaken off the objects and components exist after the load, but on_created is held back
    // until finish_loading is called. This lets a caller add to the scene before anything runs.
    ASSERT_TRUE(load_scene_text(kHappyScene, "happy.json", world, {.awaken = false}).ok());
    auto* c = world.scene().find("Player")->get_component<ProbeComponent>();
    EXPECT_EQ(c->created, 0);
    EXPECT_TRUE(world.scene().loading());
    world.scene().finish_loading();
    EXPECT_EQ(c->created, 1);
}

// A file that fails after its settings, materials, objects (with children and machines) and input
// script were read leaves a world that already holds a scene as it was, and the world loads again.
TEST_F(SceneLoaderTest, AFailedLoadLeavesTheWorldAsItWas) {
    // The unknown variable "nothing" is on the eighth line of this text, and the expected message
    // quotes that number, so a line added above it changes the result. The settings differ from
    // those of kHappyScene, so a value that leaked into the world would be seen.
    const std::string late_error = R"({"format": "korvex-scene", "version": 1,
      "settings": {"delta_time": 0.5, "screen_width": 640},
      "materials": [{"name": "Blue", "colors": {"_Color": [0, 0, 1]}}],
      "objects": [
        {"name": "A", "children": [{"name": "A1", "children": [{"name": "A2"}]}, {"name": "A3"}],
         "components": [{"class": "ProbeComponent", "fields": {"root": "A/A1"}}]},
        {"name": "B", "machines": [{"name": "M", "states": [{"name": "S",
          "actions": [{"class": "SetIntValue", "params": {"intVariable": {"var": "nothing"}}}]}]}]}],
      "input": [{"frame": 0, "press": "Fire1"}]})";
    // Both rounds are needed because the loading flag must come back as it was found. A failed
    // load that always ended loading would pass the first round and fail the second.
    for (const bool already_loading : {false, true}) {
        SCOPED_TRACE(already_loading ? "into a scene that is loading" : "into a running scene");
        World world(registry);
        ASSERT_TRUE(load_scene_text(kHappyScene, "happy.json", world, {.awaken = !already_loading}).ok());
        // Keeps the pointers in order, so the later comparison fails if objects were added,
        // removed, reordered or built anew.
        const std::vector<GameObject*> before = world.scene().objects();
        // A copy by value; a reference would follow the world's settings, and the comparison below
        // would then prove nothing.
        const WorldSettings settings = world.settings();
        const std::size_t assets = world.scene().assets().size();

        const LoadResult failed = load_scene_text(late_error, "late.json", world);
        ASSERT_EQ(failed.errors.size(), 1u) << failed.errors.front().to_string();
        EXPECT_EQ(failed.errors[0].to_string(),
                  "late.json:8: /objects/1/machines/0/states/0/actions/0/params/intVariable/var: unknown variable "
                  "\"nothing\"");
        EXPECT_EQ(world.scene().objects(), before);
        EXPECT_EQ(world.settings().delta_time, settings.delta_time);
        EXPECT_EQ(world.settings().screen_width, settings.screen_width);
        EXPECT_EQ(world.scene().assets().size(), assets);
        // "Blue" is valid and comes before the error, yet it must not be found afterwards.
        EXPECT_EQ(world.scene().find_asset("Blue"), nullptr);
        EXPECT_EQ(world.scene().loading(), already_loading);

        // In the second round the scene is still loading, so loading is finished before the world
        // is stepped.
        if (already_loading) world.scene().finish_loading();
        world.step();
        ASSERT_TRUE(load_scene_text(kHappyScene, "again.json", world).ok());
        // A load adds to the scene and does not replace it: two objects were there, and the same
        // text brings two more, which makes four.
        EXPECT_EQ(world.scene().object_count(), 2 * before.size());
        // Nothing is checked after this step; it shows that the world still runs with both loads
        // in it.
        world.step();
    }
}

TEST_F(SceneLoaderTest, AFailedLoadDeclaresNoButtons) {
    World world(registry);
    // The settings are valid and the unknown component comes after them, so the button has been
    // read by the time the load fails.
    const std::string failing = R"({"format": "korvex-scene", "version": 1,
      "settings": {"buttons": ["Jump"]},
      "objects": [{"name": "A", "components": [{"class": "NoSuchComponent"}]}]})";
    EXPECT_FALSE(load_scene_text(failing, "failing.json", world).ok());
    // Has to come before the second load, which declares the same button in the same world.
    EXPECT_FALSE(world.input().is_declared("Jump"));
    const std::string good = R"({"format": "korvex-scene", "version": 1,
      "settings": {"buttons": ["Jump"]}, "objects": [{"name": "A"}]})";
    EXPECT_TRUE(load_scene_text(good, "good.json", world).ok());
    EXPECT_TRUE(world.input().is_declared("Jump"));
}

// A scene with one object "P" and one machine "M"; `body` continues the machine's object.
std::string with_machine(std::string_view body) {
    // The body is placed after the machine's name and a comma, so it starts with a key and brings
    // no closing brace. The machine is then at /objects/0/machines/0.
    return R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "P", "machines": [{"name": "M", )" +
           std::string(body) + "}]}]}";
}

// Variables score (int), label (text), layers (int[]) and keys (text[]); events GO; states Idle (with
// `action`) and Done.
std::string with_action(std::string_view action, std::string_view transitions = "[]") {
    // The action text may hold several objects separated by commas, as the last bad input does,
    // and they become actions 0, 1 and so on of Idle. The transitions text must be a complete
    // array.
    return with_machine(R"("variables": [{"name": "score", "type": "int"}, {"name": "label", "type": "text"},
      {"name": "layers", "type": "int[]"}, {"name": "keys", "type": "text[]"}],
      "events": ["GO"],
      "states": [{"name": "Idle", "actions": [)" +
                        std::string(action) + R"(], "transitions": )" + std::string(transitions) +
                        R"(}, {"name": "Done"}])");
}

// Opens an object with a children array depth times and then closes as many, so the innermost
// object has an empty list. With depth 2 the result is N holding one N.
std::string nested_children(int depth) {
    std::string s = R"({"format": "korvex-scene", "version": 1, "objects": [)";
    for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

struct BadInput {
    const char* what;
    std::string text;  // empty: the file is not there; starting with "/": a file to read
    // The complete list in order, in the form to_string gives once the line of a semantic error
    // has been cleared.
    std::vector<std::string> errors;
};

// Where the first action of with_action ends up. There is no line after the file name because the
// loop below clears it.
const std::string kAction = "bad.json: /objects/0/machines/0/states/0/actions/0";

TEST_F(SceneLoaderTest, ReportsEveryErrorWithWhereAndWhat) {
    const std::vector<BadInput> cases = {
        {"malformed JSON",
         "{\n  \"format\": \"korvex-scene\",\n  \"version\": 1,\n  \"objects\": [,]\n}",
         {"bad.json:4:15: syntax error while parsing value - unexpected ','; expected '[', '{', or a literal"}},
        {"number too large to parse",
         "{\"format\": \"korvex-scene\", \"version\": 1e999}",
         {"bad.json:1:43: number overflow parsing '1e999'"}},
        {"wrong type for a parameter",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "score"}, "intValue": "three"}})"),
         {kAction + "/params/intValue: expected an int, got a string"}},
        {"unknown action",
         with_action(R"({"class": "SetIntt"})"),
         {kAction + "/class: unknown action \"SetIntt\"; did you mean \"SetIntValue\"?"}},
        {"unknown parameter",
         with_action(R"({"class": "SetIntValue", "params": {"intVarible": {"var": "score"}}})"),
         {kAction + "/params/intVarible: unknown parameter \"intVarible\" of SetIntValue; did you mean \"intVariable\"?",
          kAction + "/params/intVariable: required parameter \"intVariable\" of SetIntValue is not set; bind it with "
                    "{\"var\": \"name\"} or give a value"}},
        {"required parameter absent",
         with_action(R"({"class": "SetIntValue", "params": {"intValue": 2}})"),
         {kAction + "/params/intVariable: required parameter \"intVariable\" of SetIntValue is not set; bind it with "
                    "{\"var\": \"name\"} or give a value"}},
        {"required parameter null",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "score"},
           "intValue": null}})"),
         {kAction + "/params/intValue: required parameter \"intValue\" of SetIntValue is not set; bind it with "
                    "{\"var\": \"name\"} or give a value"}},
        {"transition to a missing state",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "score"}}})",
                     R"([{"event": "FINISHED", "to": "Dne"}])"),
         {"bad.json: /objects/0/machines/0/states/0/transitions/0/to: transition to unknown state \"Dne\"; did you mean "
          "\"Done\"?"}},
        {"variable of the wrong kind",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "label"}}})"),
         {kAction + "/params/intVariable/var: variable \"label\" is a text variable, but parameter \"intVariable\" of "
                    "SetIntValue needs an int variable"}},
        {"array variable bound to a single value",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "layers"}}})"),
         {kAction + "/params/intVariable/var: variable \"layers\" is an int[] variable, but parameter \"intVariable\" "
                    "of SetIntValue needs an int variable"}},
        {"array of the wrong element kind",
         with_action(R"({"class": "ProbeAction", "params": {"layers": {"var": "keys"}}})"),
         {kAction + "/params/layers/var: variable \"keys\" is a text[] variable, but parameter \"layers\" of "
                    "ProbeAction needs an int[] variable"}},
        {"a variable's bare name for a number",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": "score"}})"),
         {kAction + "/params/intVariable: expected an int, got a string; did you mean {\"var\": \"score\"}?"}},
        {"an array variable's bare name",
         with_action(R"({"class": "ProbeAction", "params": {"layers": "layers"}})"),
         {kAction + "/params/layers: expected an int[] (an array), {\"var\": \"name\"} or null, got a string; did you "
                    "mean {\"var\": \"layers\"}?"}},
        {"a bare string that names no variable",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": "scroe"}})"),
         {kAction + "/params/intVariable: expected an int, got a string"}},
        {"fields in an action",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "score"}}, "fields": {}})"),
         {kAction + "/fields: unknown key \"fields\" in an action: actions take \"params\""}},
        {"params in a component",
         R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A",
           "components": [{"class": "ProbeComponent", "params": {}}]}]})",
         {"bad.json: /objects/0/components/0/params: unknown key \"params\" in a component: components take \"fields\"",
          "bad.json: /objects/0/components/0/fields/root: required field \"root\" of ProbeComponent is not set; give it "
          "a value"}},
        {"unknown variable",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "scroe"}}})"),
         {kAction + "/params/intVariable/var: unknown variable \"scroe\"; did you mean \"score\"?"}},
        {"undeclared event in a transition",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "score"}}})",
                     R"([{"event": "GOO", "to": "Done"}])"),
         {"bad.json: /objects/0/machines/0/states/0/transitions/0/event: undeclared event \"GOO\"; did you mean "
          "\"GO\"? (declare it in the machine's \"events\")"}},
        {"undeclared event in a parameter",
         with_action(R"({"class": "ProbeAction", "params": {"done": "STOP"}})"),
         {kAction + "/params/done: undeclared event \"STOP\" (declare it in the machine's \"events\")"}},
        {"missing file", "", {"/nonexistent/dir/missing.json: file not found"}},
        {"a device, which may never end, refused unread", "/dev/zero", {"/dev/zero: is a device, not a scene file"}},
        {"wrong version",
         R"({"format": "korvex-scene", "version": 2, "objects": []})",
         {"bad.json: /version: unsupported scene format version 2; this loader reads version 1"}},
        {"not a scene",
         "[1, 2]",
         {"bad.json: expected a scene: an object with \"format\": \"korvex-scene\" and \"version\": 1, got an array "
          "of 2"}},
        {"unknown key",
         R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A",
           "transform": {"posiiton": [0, 0, 0]}}]})",
         {"bad.json: /objects/0/transform/posiiton: unknown key \"posiiton\" in a transform; did you mean "
          "\"position\"?"}},
        {"int out of range",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "score"}, "intValue": 4294967296}})"),
         {kAction + "/params/intValue: int out of range: 4294967296 (expected -2147483648..2147483647)"}},
        {"float out of range",
         with_action(R"({"class": "ProbeAction", "params": {"speed": 1e39}})"),
         {kAction + "/params/speed: number out of range for a float: 1e+39"}},
        {"unknown enum member",
         with_action(R"({"class": "ProbeAction", "params": {"moods": ["Angyr"]}})"),
         {kAction + "/params/moods/0: unknown member \"Angyr\" of enum Mood; did you mean \"Angry\"?"}},
        {"unknown object",
         with_action(R"({"class": "ProbeAction", "params": {"gameObject": "p"}})"),
         {kAction + "/params/gameObject: unknown object \"p\"; did you mean \"P\"?"}},
        {"component field bound to a variable",
         R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A",
           "components": [{"class": "ProbeComponent", "fields": {"root": "A", "threshold": {"var": "x"}}}]}]})",
         {"bad.json: /objects/0/components/0/fields/threshold/var: field \"threshold\" of ProbeComponent is a "
          "component field: it takes a constant, not a variable"}},
        {"children nested too deep",
         nested_children(300),
         {"bad.json: /objects/0" +
          [] {
              std::string p;
              for (int i = 0; i < 256; ++i) p += "/children/0";
              return p;
          }() +
          ": objects are nested deeper than 256 levels"}},
        {"deeply nested value",
         with_action(R"({"class": "ProbeAction", "params": {"count": )" + std::string(100000, '[') +
                     std::string(100000, ']') + "}}"),
         {kAction + "/params/count: expected an int, got an array of 1"}},
        {"time settings out of range, checked as floats",
         R"({"format": "korvex-scene", "version": 1, "settings": {"delta_time": 3e38, "fixed_delta_time": 1e-45,
            "max_fixed_steps_per_frame": 0}})",
         {"bad.json: /settings/delta_time: expected seconds from 0.0001 to 10, got 3e+38",
          "bad.json: /settings/fixed_delta_time: expected seconds from 0.0001 to 10, got 1e-45",
          "bad.json: /settings/max_fixed_steps_per_frame: expected 1..1000, got 0"}},
        {"platform settings that name no platform, time-out or Java class",
         R"({"format": "korvex-scene", "version": 1, "settings": {"platform": "ios", "sleep_timeout": -3,
            "android_player_class": "com.korvex.Player"}})",
         {"bad.json: /settings/platform: expected \"android\" or \"desktop\", got \"ios\"",
          "bad.json: /settings/sleep_timeout: expected seconds (0 or more), -1 (never sleeps) or -2 (the system "
          "setting), got -3",
          "bad.json: /settings/android_player_class: expected a Java class in JNI form, such as "
          "\"com/korvex/player/KorvexPlayer\", got \"com.korvex.Player\""}},
        {"a schema location that is not a string",
         R"({"format": "korvex-scene", "version": 1, "$schema": 3})",
         {"bad.json: /$schema: expected the schema's location as a string, got an int"}},
        {"undeclared buttons in the input script, with a near name suggested",
         R"({"format": "korvex-scene", "version": 1, "settings": {"buttons": ["Fire1", "Jump", "Jump", 3]},
            "input": [{"frame": 0, "press": "Fire2"}, {"frame": 1, "release": "Crouch"}]})",
         {"bad.json: /settings/buttons/2: button \"Jump\" is declared twice",
          "bad.json: /settings/buttons/3: expected a button name (a string), got an int",
          "bad.json: /input/0/press: undeclared button \"Fire2\"; did you mean \"Fire1\"? (declare it in the "
          "settings' \"buttons\")",
          "bad.json: /input/1/release: undeclared button \"Crouch\" (declare it in the settings' \"buttons\")"}},
        {"input-script variable sets that name nothing settable",
         R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A", "machines": [{"name": "M",
            "variables": [{"name": "n", "type": "int"}, {"name": "o", "type": "game_object"}],
            "states": [{"name": "S"}]}]}, {"name": "B"}],
            "input": [{"frame": 0, "set": {"object": "Z", "variable": "n", "value": 1}},
                      {"frame": 0, "set": {"object": "A", "variable": "nn", "value": 1}},
                      {"frame": 0, "set": {"object": "A", "variable": "n", "value": "x"}},
                      {"frame": 0, "set": {"object": "A", "variable": "o", "value": "B"}},
                      {"frame": 0, "set": {"object": "B", "variable": "n", "value": 1}},
                      {"frame": 0, "set": {"object": "A", "machine": "Q", "variable": "n", "value": 1}},
                      {"frame": 0, "set": {"object": "A", "variable": "n"}}]})",
         {"bad.json: /input/0/set/object: no object \"Z\" in this file",
          "bad.json: /input/1/set/variable: machine \"M\" has no variable \"nn\"; did you mean \"n\"?",
          "bad.json: /input/2/set/value: expected an int, got a string",
          "bad.json: /input/3/set/variable: variable \"o\" is an array or a reference; the input script sets texts, "
          "numbers, bools, vectors, colours and enums",
          "bad.json: /input/4/set: object \"B\" has no state machine",
          "bad.json: /input/5/set/machine: no machine \"Q\" on \"A\"",
          "bad.json: /input/6/set: missing \"value\": the value the variable takes"}},
        {"a frame of a billion seconds",
         R"({"format": "korvex-scene", "version": 1, "settings": {"delta_time": 1e9}})",
         {"bad.json: /settings/delta_time: expected seconds from 0.0001 to 10, got 1000000000.0"}},
        {"a long unknown key with escape sequences is shown short and visible",
         R"({"format": "korvex-scene", "version": 1, "settings": {"\u001b[2J)" + std::string(200, 'k') + R"(": 1}})",
         {"bad.json: /settings/\\x1b[2J" + std::string(76, 'k') + "... (204 bytes): unknown key \"\\x1b[2J" +
          std::string(76, 'k') + "...\" (204 bytes) in settings"}},
        {"constants outside a declared range, in lists of parameters and of plain values",
         with_action(R"({"class": "ProbeAction", "params": {"numbers": [3, -1, 10, 10.5, {"var": "score"}]}})"),
         {kAction + "/params/numbers/1: parameter \"numbers\" of ProbeAction must be 0 to 10, got -1",
          kAction + "/params/numbers/3: expected an int, got a float"}},
        {"a plain field below its range",
         R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A",
           "components": [{"class": "ProbeComponent", "fields": {"root": "A", "ids": [1, 0]}}]}]})",
         {"bad.json: /objects/0/components/0/fields/ids/1: field \"ids\" of ProbeComponent must be 1 or more, got 0"}},
        {"a variable whose declaration fails is not reported again where it is used",
         with_machine(R"("variables": [{"name": "speed", "type": "flaot"}, {"name": "mood", "type": "enum",
             "enum": "Mod"}, {"name": "odd", "type": "enum", "enum": "Colour"}],
           "states": [{"name": "S", "actions": [
             {"class": "ProbeAction", "params": {"speed": {"var": "speed"}, "mood": {"var": "mood"},
              "moods": {"var": "odd"}, "count": {"var": "spede"}}}]}])"),
         {"bad.json: /objects/0/machines/0/variables/0/type: unknown variable type \"flaot\"; did you mean \"float\"?",
          "bad.json: /objects/0/machines/0/variables/1/enum: unknown enumeration \"Mod\"; did you mean \"Mood\"?",
          "bad.json: /objects/0/machines/0/variables/2/enum: unknown enumeration \"Colour\"; expected one of Mood, "
          "Weather",
          "bad.json: /objects/0/machines/0/states/0/actions/0/params/count/var: unknown variable \"spede\"; did you "
          "mean \"speed\"?"}},
        {"an enum member with no close name lists the members",
         with_action(R"({"class": "ProbeAction", "params": {"moods": ["Sleepy"]}})"),
         {kAction + "/params/moods/0: unknown member \"Sleepy\" of enum Mood; expected one of Calm, Angry"}},
        {"several errors, all reported",
         with_action(R"({"class": "SetIntValue", "params": {"intVariable": {"var": "score"}, "intValue": true}},
                        {"class": "WaitForIt"}, {"class": "ProbeAction", "params": {"flag": 1, "tint": [1, 0]}})",
                     R"([{"event": "GOO", "to": "Nowhere"}])"),
         {kAction + "/params/intValue: expected an int, got a bool",
          "bad.json: /objects/0/machines/0/states/0/actions/1/class: unknown action \"WaitForIt\"",
          "bad.json: /objects/0/machines/0/states/0/actions/2/params/flag: expected a bool, got an int",
          "bad.json: /objects/0/machines/0/states/0/actions/2/params/tint: expected a color [r, g, b] or [r, g, b, a], "
          "got an array of 2",
          "bad.json: /objects/0/machines/0/states/0/transitions/0/event: undeclared event \"GOO\"; did you mean "
          "\"GO\"? (declare it in the machine's \"events\")",
          "bad.json: /objects/0/machines/0/states/0/transitions/0/to: transition to unknown state \"Nowhere\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Diagnostics errors;
        World world(registry);
        if (c.text.empty() || c.text.front() == '/') {
            const std::string file = c.text.empty() ? "/nonexistent/dir/missing.json" : c.text;
            errors = validate_scene_file(file, registry);
            EXPECT_FALSE(load_scene_file(file, world).ok());
        } else {
            errors = validate_scene_text(c.text, "bad.json", registry);
            const LoadResult loaded = load_scene_text(c.text, "bad.json", world);
            ASSERT_EQ(loaded.errors.size(), errors.size());
            EXPECT_EQ(world.scene().object_count(), 0u) << "nothing is built from a file with errors";
        }
        // Where and what; the lines of semantic errors have a test of their own.
        std::vector<std::string> messages;
        for (Diagnostic e : errors) {
            if (e.column == 0) e.line = 0;
            messages.push_back(e.to_string());
        }
        EXPECT_EQ(messages, c.errors);
    }
}

TEST_F(SceneLoaderTest, SemanticErrorsCarryTheLineOfTheirValue) {
    // Keys with escapes and a slash, values on the line of their key or on lines of their own, and a
    // required parameter that is absent (its object's line).
    const std::string text = R"({"format": "korvex-scene", "version": 1,
  "settings": {
    "delta_\u0074ime":
      99},
  "objects": [{"name": "P", "machines": [{"name": "M",
    "variables": [{"name": "score", "type": "int"}],
    "states": [{"name": "S", "actions": [
      {"class": "SetIntValue", "params": {"intVariable": {"var": "score"}, "intValue": "x"}},
      {"class": "SetIntValue",
       "params": {
         "intValue": 1}}]}]}],
    "transform": {"a/b": 0}}]})";
    Diagnostics warnings;
    const Diagnostics errors = validate_scene_text(text, "lines.json", registry, &warnings);
    std::vector<std::string> messages;
    for (const auto& e : errors) messages.push_back(e.to_string());
    const std::string action = "/objects/0/machines/0/states/0/actions/";
    EXPECT_EQ(messages,
              (std::vector<std::string>{"lines.json:4: /settings/delta_time: expected seconds from 0.0001 to 10, got 99",
                                        "lines.json:12: /objects/0/transform/a~1b: unknown key \"a/b\" in a transform",
                                        "lines.json:8: " + action + "0/params/intValue: expected an int, got a string",
                                        "lines.json:10: " + action +
                                            "1/params/intVariable: required parameter \"intVariable\" of "
                                            "SetIntValue is not set; bind it with {\"var\": \"name\"} or give a value"}));
    World world(registry);
    const LoadResult loaded = load_scene_text(text, "lines.json", world);
    ASSERT_EQ(loaded.errors.size(), errors.size());
    EXPECT_EQ(loaded.errors[2].line, 8);
}

TEST_F(SceneLoaderTest, ANulByteIsASyntaxErrorWhereItStands) {
    // Taken as the end of the text, a NUL byte would let whatever follows it pass unread.
    const std::string head = "{\"format\": \"korvex-scene\", \"version\": 1,\n  \"objects\": []}";
    struct Case {
        const char* what;
        std::string text;
        int line, column;
    };
    // The NUL bytes are added as a char or through a counted constructor, because a string built
    // from a plain literal would end at the first one. In the last case 18 characters come before
    // it, which gives column 19.
    const Case cases[] = {
        {"padding after the document", head + std::string(64, '\0'), 2, 17},
        {"junk after a NUL", head + std::string(1, '\0') + "{\"junk\": ", 2, 17},
        {"inside a string", std::string("{\"format\": \"korvex") + '\0' + "-scene\", \"version\": 1}", 1, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Diagnostics errors = validate_scene_text(c.text, "nul.json", registry);
        // Parsing stops at the NUL, so what follows it, even the broken JSON of the second case,
        // adds no further error.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].line, c.line);
        EXPECT_EQ(errors[0].column, c.column);
        EXPECT_NE(errors[0].message.find("a NUL byte"), std::string::npos) << errors[0].message;
    }
}

TEST_F(SceneLoaderTest, LinesComeFromTheFileWhetherItIsARegularFileOrAPipe) {
    // A regular file's text is let go once parsed and read again for the lines; a pipe's cannot be
    // read twice, so it is kept. Either way the lines are those of the text.
    const std::string text = R"({"format": "korvex-scene", "version": 1,
  "objects": [{"name": "P", "machines": [{"name": "M",
    "states": [{"name": "S", "actions": [
      {"class": "SetIntValue", "params": {"intValue": 1}}]}]}]}],
  "expect": [
    {"object": "Nobody", "state": "S"}]})";
    const auto lines = [](const Diagnostics& d) {
        std::vector<std::string> out;
        for (const auto& e : d) out.push_back(e.to_string());
        return out;
    };
    const std::vector<std::string> expected = lines(validate_scene_text(text, "scene.json", registry));
    ASSERT_EQ(expected.size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // string begins with the prefix.
    EXPECT_EQ(expected[0].rfind("scene.json:4: ", 0), 0u) << expected[0];
    EXPECT_EQ(expected[1].rfind("scene.json:6: /expect/0/object: ", 0), 0u) << expected[1];

    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("korvex_lines_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Each message begins with the path it was read from. Replacing that many characters with
    // "scene.json" makes it comparable with the messages for the text. The list is taken by value,
    // so the caller's stays unchanged.
    const auto relabel = [&](std::vector<std::string> v, const std::filesystem::path& file) {
        for (auto& line : v) line.replace(0, file.string().size(), "scene.json");
        return v;
    };
    const auto regular = dir / "scene.json";
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before it is validated.
    std::ofstream(regular) << text;
    EXPECT_EQ(relabel(lines(validate_scene_file(regular, registry)), regular), expected);
    {
        World world(registry);
        EXPECT_EQ(relabel(lines(load_scene_file(regular, world).errors), regular), expected);
    }
    const auto fifo = dir / "pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe blocks until its other end is opened too, so writer and reader need separate
    // threads; on one thread the first open would wait for ever.
    std::thread writer([&] { std::ofstream(fifo) << text; });
    const Diagnostics through_pipe = validate_scene_file(fifo, registry);
    // A thread that is still joinable when destroyed ends the program, so nothing between its
    // start and this line may return from the test, an ASSERT included.
    writer.join();
    EXPECT_EQ(relabel(lines(through_pipe), fifo), expected);
    std::filesystem::remove_all(dir);
}

TEST_F(SceneLoaderTest, AFileIsReadInPlaceWhateverItsSizeAndRefusedPastTheMemoryLimit) {
    const auto dir = std::filesystem::temp_directory_path() / ("korvex_sizes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string scene = R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "A"}]})";
    // Sizes around a page: the parser reads past the end of the text, which must read as nothing
    // there whether or not the text ends where a page does.
    const long page = ::sysconf(_SC_PAGESIZE);
    for (const long size : {page - 1, page, page + 1, 2 * page}) {
        SCOPED_TRACE(size);
        const auto file = dir / "scene.json";
        std::string text = scene;
        text.resize(static_cast<std::size_t>(size), ' ');
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        World world(registry);
        const LoadResult loaded = load_scene_file(file, world);
        EXPECT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors[0].to_string());
        EXPECT_EQ(world.scene().object_count(), 1u);
        // A text that ends in the middle of a value is refused, however its last page ends.
        text.replace(text.size() - 2, 2, "[1");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(validate_scene_file(file, registry).empty());
    }
    // The limit is on the memory the scene takes: a file whose text alone is past it is refused
    // unread, and one whose parsed document is past it once parsed.
    WorldSettings settings;
    settings.max_memory = std::uint64_t{64} << 20;
    const auto sparse = dir / "sparse.json";
    std::ofstream(sparse) << "";
    std::filesystem::resize_file(sparse, (std::uint64_t{64} << 20) + 1);
    {
        World world(registry, settings);
        const LoadResult loaded = load_scene_file(sparse, world);
        ASSERT_EQ(loaded.errors.size(), 1u);
        EXPECT_EQ(loaded.errors[0].to_string(),
                  sparse.string() + ": larger than the 64 MiB (67108864 bytes) of memory a scene may take");
    }
    const auto large = dir / "large.json";
    {
        std::ofstream out(large);
        out << R"({"format": "korvex-scene", "version": 1, "description": [)";
        // Eight million values of 16 bytes each from 16 MB of text.
        for (int i = 0; i < 8'000'000; ++i) out << (i ? ",1" : "1");
        out << "]}";
    }
    {
        World world(registry, settings);
        const LoadResult loaded = load_scene_file(large, world);
        ASSERT_EQ(loaded.errors.size(), 1u);
        EXPECT_EQ(loaded.errors[0].to_string().rfind(large.string() +
                                                         ": larger than the 64 MiB (67108864 bytes) of memory a scene "
                                                         "may take: its parsed document takes ",
                                                     0),
                  0u)
            << loaded.errors[0].to_string();
        EXPECT_EQ(world.scene().object_count(), 0u);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(SceneLoaderTest, WarnsAboutStatesEventsAndTransitionsThatCanNeverMatter) {
    const std::string text = R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "P", "machines": [{
  "name": "M", "events": ["GO", "NEVER", "UNUSED"],
  "global_transitions": [{"event": "GO", "to": "Orphan"}],
  "states": [
    {"name": "Idle", "actions": [{"class": "ProbeAction", "params": {"done": "GO"}}],
     "transitions": [{"event": "GO", "to": "Done"}, {"event": "NEVER", "to": "Done"}]},
    {"name": "Done", "transitions": [{"event": "GO", "to": "Idle"}]},
    {"name": "Orphan", "transitions": [{"event": "FINISHED", "to": "Later"}]},
    {"name": "Later"}]}]},
  {"name": "Q", "machines": [{"name": "N", "events": ["IDLE"], "states": [{"name": "S"}]}]}]})";
    Diagnostics warnings;
    EXPECT_TRUE(validate_scene_text(text, "w.json", registry, &warnings).empty());
    std::vector<std::string> messages;
    for (const auto& w : warnings) messages.push_back(w.to_string());
    const std::string m = "/objects/0/machines/0";
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "w.json:8: " + m +
                      "/states/2: state \"Orphan\" of machine \"M\" can never be entered: no transition "
                      "that can fire leads to it",
                  "w.json:9: " + m +
                      "/states/3: state \"Later\" of machine \"M\" can never be entered: no transition "
                      "that can fire leads to it",
                  "w.json:2: " + m +
                      "/events/2: event \"UNUSED\" is declared but no transition or action of machine "
                      "\"M\" uses it",
                  "w.json:3: " + m +
                      "/global_transitions/0/event: global transition on \"GO\" can never fire: every "
                      "state that can be active has its own transition on it",
                  "w.json:6: " + m +
                      "/states/0/transitions/1/event: transition on \"NEVER\" can never fire: no action "
                      "or component in the file sends it",
                  "w.json:10: /objects/1/machines/0/events/0: event \"IDLE\" is declared but no transition or action "
                  "of machine \"N\" uses it"}));
    // Warnings never stop a load.
    World world(registry);
    const LoadResult loaded = load_scene_text(text, "w.json", world);
    EXPECT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.warnings.size(), 6u);
}

TEST(NameSuggestion, SuggestsOnlyCloseNames) {
    const std::vector<std::string_view> known = {"SetIntValue", "SetFloatValue", "position", "Idle", "GO"};
    struct Case {
        std::string_view unknown;
        std::optional<std::string> expected;
    } cases[] = {
        {"SetIntt", "SetIntValue"},          // shared prefix
        {"setfloatvalue", "SetFloatValue"},  // case only
        {"posiiton", "position"},            // transposition
        {"Idel", "Idle"},
        {"GOO", "GO"},
        {"Foo", std::nullopt},
        {"Bar", std::nullopt},
        {std::string_view(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(nearest_name(c.unknown, known), c.expected) << c.unknown;
    EXPECT_EQ(edit_distance("ab", "ba"), 1u);
    EXPECT_EQ(edit_distance("kitten", "sitting"), 3u);
}

}  // namespace
}  // namespace korvex
