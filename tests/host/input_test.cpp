// Keys and mouse buttons press the virtual buttons mapped to them: a button is held while any of
// its sources is, with one down edge when the first begins and one up edge when the last ends. The
// input script presses keys and mouse buttons, the settings map them, and both are checked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime_support.h"
#include "korvex/host/input.h"
#include "korvex/host/inspect/json_lines_trace.h"
#include "korvex/host/scene_file/scene_loader.h"

namespace korvex::test {
namespace {

/// "held down up" of Fire1, as three letters ("H.." held, ".D." went down, "..U" went up).
std::string fire1(const Input& in) {
    return std::string(in.button("Fire1") ? "H" : ".") + (in.button_down("Fire1") ? "D" : ".") +
           (in.button_up("Fire1") ? "U" : ".");
}

TEST(InputMapping, AButtonIsHeldWhileAnyOfItsSourcesIs) {
    Input in;
    in.declare_button("Fire1");
    ASSERT_NE(in.mapping("Fire1"), nullptr);
    EXPECT_EQ(*in.mapping("Fire1"), (ButtonMapping{{"left ctrl"}, {0}}));
    std::vector<std::string> frames;
    auto frame = [&](auto&& change) {
        change();
        frames.push_back(fire1(in));
        in.end_frame();
    };
    frame([&] { in.press_mouse_button(0); });
    frame([&] { in.press_key("left ctrl"); });   // a second source: no second edge
    frame([&] { in.release_mouse_button(0); });  // still held by the key
    frame([&] { in.press("Fire1"); });           // by name as well
    frame([&] { in.release_key("left ctrl"); });
    frame([&] { in.release("Fire1"); });  // the last source ends
    frame([&] { in.press_key("a"); });    // not mapped
    EXPECT_EQ(frames, (std::vector<std::string>{"HD.", "H..", "H..", "H..", "H..", "..U", "..."}));
    EXPECT_TRUE(in.key("a"));
    EXPECT_FALSE(in.key_down("a"));  // the edge was cleared with the frame

    // A new mapping replaces the default; what its sources hold counts at once.
    in.set_mapping("Fire1", {{"a"}, {}});
    EXPECT_EQ(fire1(in), "HD.");
    EXPECT_THROW(in.press_key("lctrl"), std::invalid_argument);
    EXPECT_THROW(in.press_mouse_button(7), std::out_of_range);
    EXPECT_THROW(in.set_mapping("Fire1", {{"control"}, {}}), std::invalid_argument);
    // Buttons without a default mapping start with none.
    in.declare_button("Crouch");
    EXPECT_EQ(in.mapping("Crouch"), nullptr);
}

/// Notes Fire1's state in each per-frame hook, while this frame's edges are still there.
class Fire1Watcher final : public Component {
public:
    static constexpr std::string_view kClassName = "Fire1Watcher";
    std::vector<std::string> seen;
    void on_update() override { seen.push_back(fire1(world().input())); }
};

class InputScriptTest : public RuntimeTest {};

TEST_F(InputScriptTest, KeysAndMouseButtonsPressTheirMappedButtonsAndAreTraced) {
    struct Case {
        const char* buttons;
        const char* input;
        std::vector<std::string> fire1;
    };
    const Case cases[] = {
        // The default mapping: mouse button 0 and left ctrl.
        {R"(["Fire1"])",
         R"([{"frame": 1, "mouse_down": 0}, {"frame": 2, "key_down": "left ctrl"}, {"frame": 3, "mouse_up": 0},
             {"frame": 4, "key_up": "left ctrl"}])",
         {"...", "HD.", "H..", "H..", "..U"}},
        // A mapping of its own replaces the default: mouse button 0 no longer presses it.
        {R"([{"name": "Fire1", "keys": ["space"]}])",
         R"([{"frame": 1, "mouse_down": 0}, {"frame": 2, "key_down": "space"}, {"frame": 3, "key_up": "space"}])",
         {"...", "...", "HD.", "..U", "..."}},
        // Pressing by name still works.
        {R"(["Fire1"])",
         R"([{"frame": 1, "press": "Fire1"}, {"frame": 2, "release": "Fire1"}])",
         {"...", "HD.", "..U", "...", "..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        World w(registry_);
        const LoadResult loaded = load_scene_text(R"({"format": "korvex-scene", "version": 1, "settings": {"buttons": )" +
                                                      std::string(c.buttons) + R"(}, "input": )" + c.input + "}",
                                                  "keys.json", w);
        ASSERT_TRUE(loaded.ok()) << loaded.errors.front().to_string();
        auto& watcher = w.scene().create("Watcher").add_component<Fire1Watcher>();
        w.run(5);
        EXPECT_EQ(watcher.seen, c.fire1);
    }

    // The trace records the entries as the input script spells them.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    JsonLinesTrace trace(out);
    World w(registry_);
    w.set_trace(&trace);
    ASSERT_TRUE(load_scene_text(R"({"format": "korvex-scene", "version": 1, "settings": {"buttons": ["Fire1"]},
        "input": [{"frame": 0, "key_down": "left ctrl", "mouse_up": 2}]})",
                                "keys.json", w)
                    .ok());
    w.step();
    std::rewind(out);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    EXPECT_NE(text.find(R"("type":"input","key_down":"left ctrl")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("type":"input","mouse_up":2)"), std::string::npos) << text;
}

TEST_F(InputScriptTest, UnknownKeysAndMouseButtonsAreErrorsWithTheirPaths) {
    struct Case {
        const char* buttons;
        const char* input;
        const char* error;
    };
    const Case cases[] = {
        {R"(["Fire1"])", R"([{"frame": 0, "key_down": "left crtl"}])",
         "/input/0/key_down: unknown key \"left crtl\"; did you mean \"left ctrl\"?"},
        {R"(["Fire1"])", R"([{"frame": 0, "mouse_down": 7}])",
         "/input/0/mouse_down: expected a mouse button from 0 to 6 (0 left, 1 right, 2 middle), got 7"},
        {R"([{"name": "Fire1", "keys": ["spacebar"]}])", "[]",
         "/settings/buttons/0/keys/0: unknown key \"spacebar\"; did you mean \"space\"?"},
        {R"([{"name": "Fire1", "mouse_buttons": [-1]}])", "[]",
         "/settings/buttons/0/mouse_buttons/0: expected a mouse button from 0 to 6"},
        {R"([{"name": "Fire1", "key": ["space"]}])", "[]",
         "/settings/buttons/0/key: unknown key \"key\" in a button; did you mean \"keys\"?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        World w(registry_);
        const LoadResult loaded = load_scene_text(R"({"format": "korvex-scene", "version": 1, "settings": {"buttons": )" +
                                                      std::string(c.buttons) + R"(}, "input": )" + c.input + "}",
                                                  "keys.json", w);
        ASSERT_FALSE(loaded.ok());
        EXPECT_NE(loaded.errors.front().to_string().find(c.error), std::string::npos) << loaded.errors.front().to_string();
        // A failed load maps nothing.
        EXPECT_EQ(w.input().mapping("Fire1"), nullptr);
    }
}

}  // namespace
}  // namespace korvex::test
