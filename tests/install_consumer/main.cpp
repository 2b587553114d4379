// Registers every class, loads a scene from text, runs a frame and prints what the scene did,
// through the installed headers: the loader (and its JSON parser) links as well as the host.

#include <cstdio>
#include <string>

#include "korvex/host/core/text.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"
#include "korvex/register_everything.h"

int main() {
    korvex::Registry registry;
    korvex::register_everything(registry);
    korvex::World world(registry);
    const korvex::LoadResult loaded = korvex::load_scene_text(R"({"format": "korvex-scene", "version": 1,
      "objects": [{"name": "Consumer", "machines": [{"name": "Main",
        "variables": [{"name": "score", "type": "int", "value": 0}],
        "states": [{"name": "Start", "actions": [{"class": "SetIntValue",
          "params": {"intVariable": {"var": "score"}, "intValue": 19}}]}]}]}]})",
                                                              "consumer.json", world);
    if (!loaded.ok()) {
        for (const korvex::Diagnostic& d : loaded.errors) std::fprintf(stderr, "%s\n", d.to_string().c_str());
        return 1;
    }
    world.step();
    korvex::GameObject& object = *world.scene().objects().front();
    const int score = world.machines().front()->find_variable("score")->get<int>();
    const korvex::Text greeting = korvex::Text::from_utf8("h\xC3\xA9llo from " + object.name());
    std::printf("%s, frame %llu, score %d\n", greeting.to_utf8().c_str(), static_cast<unsigned long long>(world.frame()),
                score);
    return 0;
}
