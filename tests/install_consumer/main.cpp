// Builds a world with one object, runs a frame and prints a text, through the installed headers.

#include <cstdio>
#include <string>

#include "korvex/host/core/text.h"
#include "korvex/host/register_host.h"
#include "korvex/host/world.h"

int main() {
    korvex::Registry registry;
    korvex::register_host(registry);
    korvex::World world(registry);
    korvex::GameObject& object = world.scene().create("Consumer");
    world.step();
    const korvex::Text greeting = korvex::Text::from_utf8("h\xC3\xA9llo from " + object.name());
    std::printf("%s, frame %llu, %zu code units\n", greeting.to_utf8().c_str(),
                static_cast<unsigned long long>(world.frame()), greeting.size());
    return 0;
}
