// Methods published by name: a call reaches every component of the object that has the method, in
// component order; a name no component has, or an argument of the wrong shape, is a problem the
// caller logs, not a crash. CallMethod reaches them from a state machine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex {
namespace {

std::vector<std::string>* g_calls = nullptr;

/// Publishes "Ping" (no argument) and "Say" (one text), noting each call with its tag.
class Talker final : public Component {
public:
    static constexpr std::string_view kClassName = "Talker";
    Text tag = Text::from_utf8("t");
    unsigned passes() const override { return 0; }
    void describe(Fields& f) override { f.add("tag", tag); }
    void describe_methods(Methods& methods) override {
        methods.add("Ping", [this] { note("Ping"); });
        methods.add("Say", [this](const Text& t) { note("Say " + t.to_utf8()); });
    }
    void note(const std::string& what) const {
        if (g_calls) g_calls->push_back(tag.to_utf8() + ":" + what);
    }
};

/// Publishes "Say" without an argument, the other shape than Talker's.
class Mute final : public Component {
public:
    static constexpr std::string_view kClassName = "Mute";
    unsigned passes() const override { return 0; }
    void describe_methods(Methods& methods) override {
        methods.add("Say", [] {
            if (g_calls) g_calls->push_back("mute:Say");
        });
    }
};

/// This file's test classes, added to the host's by suite_registry.
void register_talkers(Registry& r) {
    r.add_component<Talker>("Test", "Publishes Ping and Say.");
    r.add_component<Mute>("Test", "Publishes Say without an argument.");
}

class MethodsTest : public test::BehaviourWorld {
protected:
    MethodsTest() : BehaviourWorld(registry()) {
        world_->log().add_sink(log_);
        g_calls = &calls_;
    }
    ~MethodsTest() override { g_calls = nullptr; }
    static const Registry& registry() { return test::suite_registry<register_talkers>(); }
    GameObject& talkers(std::initializer_list<const char*> tags) {
        GameObject& g = world_->scene().create("Box");
        for (const char* t : tags) g.add_component<Talker>().tag = Text::from_utf8(t);
        return g;
    }

    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
    std::vector<std::string> calls_;
};

TEST_F(MethodsTest, ACallReachesEveryComponentThatPublishesTheName) {
    GameObject& g = talkers({"a", "b"});
    g.add_component<Mute>();                            // has no Ping: skipped without a problem
    g.get_components<Talker>()[1]->set_enabled(false);  // a method is no hook: disabled ones are called too
    const MethodCall ping = call_method(g, "Ping");
    EXPECT_TRUE(ping.ok()) << ping.problem;
    EXPECT_EQ(ping.called, 2u);
    const Text hello = Text::from_utf8("hello");
    EXPECT_TRUE(call_method(*g.get_components<Talker>()[0], "Say", &hello));
    EXPECT_EQ(calls_, (std::vector<std::string>{"a:Ping", "b:Ping", "a:Say hello"}));
}

TEST_F(MethodsTest, UnknownNamesAndWrongArgumentsAreProblemsNotCalls) {
    GameObject& g = talkers({"a"});
    const Text text = Text::from_utf8("x");
    struct Case {
        const char* name;
        const Text* argument;
        const char* problem;
    };
    const Case cases[] = {
        {"Pong", nullptr, "no component of \"Box\" has a method \"Pong\"; did you mean \"Ping\"?"},
        {"Teleport", nullptr, "no component of \"Box\" has a method \"Teleport\""},
        {"Ping", &text, "method \"Ping\" of Talker on \"Box\" takes no argument, but was given \"x\""},
        {"Say", nullptr, "method \"Say\" of Talker on \"Box\" takes a text argument, but none was given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MethodCall call = call_method(g, c.name, c.argument);
        EXPECT_FALSE(call.ok());
        EXPECT_EQ(call.called, 0u);
        EXPECT_EQ(call.problem, c.problem);
    }
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(call_method(*g.get_component<Talker>(), "Ping", &text));

    // A mixed object: the components whose shape fits are called, the others are reported.
    g.add_component<Mute>();
    const MethodCall mixed = call_method(g, "Say", &text);
    EXPECT_EQ(mixed.called, 1u);
    EXPECT_EQ(mixed.wrong_argument, 1u);
    EXPECT_EQ(mixed.problem, "method \"Say\" of Mute on \"Box\" takes no argument, but was given \"x\"");
    EXPECT_EQ(calls_, (std::vector<std::string>{"a:Say x"}));
}

TEST_F(MethodsTest, CallMethodReachesTheObjectsComponentsFromAState) {
    const std::string text = R"({"format": "korvex-scene", "version": 1, "objects": [
      {"name": "Box", "components": [{"class": "Talker", "fields": {"tag": "box"}}]},
      {"name": "Caller", "machines": [{"name": "M", "states": [{"name": "Call", "actions": [
        {"class": "CallMethod", "params": {"gameObject": "Box", "methodName": "Ping"}},
        {"class": "CallMethod", "params": {"gameObject": "Box", "methodName": "Say", "argument": "hi"}},
        {"class": "CallMethod", "params": {"gameObject": "Box", "methodName": "Say"}},
        {"class": "CallMethod", "params": {"methodName": "Ping"}}]}]}]}]})";
    const LoadResult loaded = load_scene_text(text, "methods.json", *world_);
    ASSERT_TRUE(loaded.ok()) << loaded.errors.front().to_string();
    world_->step();
    EXPECT_EQ(calls_, (std::vector<std::string>{"box:Ping", "box:Say hi"}));
    EXPECT_TRUE(log_->contains(LogLevel::Error,
                               "[Caller.M] Call / CallMethod: method \"Say\" of Talker on \"Box\" "
                               "takes a text argument, but none was given"));
    // The machine's own object has no Ping.
    EXPECT_TRUE(log_->contains(LogLevel::Error, "no component of \"Caller\" has a method \"Ping\""));
}

}  // namespace
}  // namespace korvex
