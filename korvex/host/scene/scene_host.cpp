/*
 * Builds the text call_hook hands to report_unhandled when a hook throws, with the word
 * "component" where the class name is empty.
 */
#include "korvex/host/scene/scene_host.h"

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"

namespace korvex {

std::string SceneHost::component_context(const Component& c, std::string_view hook) {
    std::string s(hook);
    s += " hook of ";
    s += c.class_name().empty() ? std::string_view("component") : c.class_name();
    s += " on \"";
    s += object_path(c.game_object());
    s += '"';
    return s;
}

}  // namespace korvex
