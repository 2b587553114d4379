// Feeds arbitrary bytes to the scene loader. It must report errors rather than crash, build nothing
// from a file it rejects, and a scene it accepts must run with its expectations checked.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "korvex/host/register_host.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene_file/expectation_check.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace {

using namespace korvex;

const EnumType kMode{"Mode", {{"Off", 0}, {"On", 1}}};

/// Every parameter shape, so that each path of the loader can be reached.
class ShapesAction final : public Action {
public:
    static constexpr std::string_view kClassName = "Shapes";
    TextParam t;
    IntParam i;
    FloatParam f;
    BoolParam b;
    VectorParam v;
    ColorParam c;
    GameObjectParam g;
    ObjectParam o;
    MaterialParam m;
    EnumParam e;
    ArrayParam a{Kind::Int};
    ArrayParam ea{Kind::Enum};
    EventParam ev;
    OwnerParam owner;
    std::vector<TextParam> tl;
    std::vector<IntParam> il;
    std::vector<FloatParam> fl;
    std::vector<GameObjectParam> gl;
    std::vector<EventParam> el;

    void describe(Fields& x) override {
        x.add("t", t, {.required = true}).add("i", i).add("f", f).add("b", b).add("v", v).add("c", c);
        x.add("g", g).add("o", o).add("m", m).add("e", e, {.enum_type = &kMode}).add("a", a);
        x.add("ea", ea, {.enum_type = &kMode}).add("ev", ev).add("owner", owner).add("tl", tl).add("il", il);
        x.add("fl", fl).add("gl", gl).add("el", el);
    }
    void on_enter() override {
        send_event(ev);
        finish();
    }
};

/// Every plain field shape.
class ShapesComponent final : public Component {
public:
    static constexpr std::string_view kClassName = "ShapesComponent";
    Text t;
    int i = 0;
    float f = 0;
    bool b = false;
    Vector3 v;
    Color c;
    ObjectRef g;
    MaterialRef m;
    enum class Mode { Off, On } e = Mode::Off;
    std::vector<Text> tl;
    std::vector<int> il;
    std::vector<float> fl;
    std::vector<ObjectRef> gl;
    std::vector<Vector3> vl;

    void describe(Fields& x) override {
        x.add("t", t).add("i", i).add("f", f).add("b", b).add("v", v).add("c", c).add("g", g, {.required = true});
        x.add("m", m).add("e", e, kMode).add("tl", tl).add("il", il).add("fl", fl).add("gl", gl).add("vl", vl);
    }
};

const Registry& fuzz_registry() {
    static Registry registry;
    static const bool ready = [] {
        register_host(registry);
        registry.add_action<ShapesAction>("Fuzz");
        registry.add_component<ShapesComponent>("Fuzz");
        registry.add_enum(kMode);
        return true;
    }();
    (void)ready;
    return registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    World world(fuzz_registry());
    const LoadResult result = load_scene_text(text, "fuzz.json", world);
    for (const auto& e : result.errors) {
        // The loader's last-resort catch means a check is missing somewhere.
        if (e.message.rfind("internal error", 0) == 0) std::abort();
        (void)e.to_string();
    }
    if (!result.ok()) {
        if (world.scene().object_count() != 0) std::abort();
        return 0;
    }
    // An accepted scene runs with its expectations checked, as korvex test runs it.
    ExpectationCheck check(world, result.test, "fuzz.json");
    world.set_trace(&check);
    for (int i = 0; i < 3; ++i) {
        world.step();
        check.frame_done();
    }
    check.run_done();
    for (const auto& r : check.results()) (void)r.message;
    return 0;
}
