#include "korvex/host/actions/object/find_object.h"

#include <charconv>
#include <string>
#include <vector>

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"

namespace korvex {

namespace {

/// One step of a path: "Kid" is index 0 of the name, "Kid[2]" index 2. A step whose brackets do
/// not hold a number is a plain name.
struct Step {
    std::string_view name;
    std::size_t index = 0;
};

Step parse_step(std::string_view s) {
    if (s.size() >= 3 && s.back() == ']') {
        const std::size_t open = s.rfind('[');
        if (open != std::string_view::npos && open > 0) {
            std::size_t index = 0;
            const char* first = s.data() + open + 1;
            const char* last = s.data() + s.size() - 1;
            const auto [end, ec] = std::from_chars(first, last, index);
            if (ec == std::errc() && end == last && first != last) return {s.substr(0, open), index};
        }
    }
    return {s, 0};
}

bool is_root(const GameObject& g) { return g.transform().parent() == nullptr; }

}  // namespace

void FindObject::describe(Fields& f) {
    f.add("objectName", objectName, {.required = true, .help = "a name, or a path such as Root/Arm/Hand or Root/Kid[1]"});
    f.add("includeInactive", includeInactive, {.help = "also find inactive objects"});
    f.add("storeObject", storeObject, {.required = true, .help = "game object variable that receives the object, or none"});
    f.add("foundEvent", foundEvent, {.help = "sent when an object was found"});
    f.add("notFoundEvent", notFoundEvent, {.help = "sent when none was"});
    f.add("everyFrame", everyFrame, {.help = "find again every frame"});
}

void FindObject::on_enter() {
    find();
    if (!everyFrame) finish();
}

void FindObject::find() {
    const std::string name = objectName.value().to_utf8();
    const bool inactive = includeInactive.value();
    const Scene& scene = world().scene();
    GameObject* g = nullptr;
    if (name.find('/') == std::string::npos && name.find('[') == std::string::npos)
        g = inactive ? scene.find_including_inactive(name) : scene.find(name);
    else g = find_path(name, inactive);
    // An object marked for destruction this frame is as good as gone.
    if (g && g->destroy_pending()) g = nullptr;
    storeObject.set(ObjectRef(g));
    send_event(g ? foundEvent : notFoundEvent);
}

GameObject* FindObject::find_path(std::string_view path, bool inactive) const {
    const Scene& scene = world().scene();
    GameObject* at = nullptr;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string_view::npos) slash = path.size();
        const Step step = parse_step(path.substr(from, slash - from));
        if (step.name.empty()) return nullptr;
        std::size_t seen = 0;
        GameObject* next = nullptr;
        auto visit = [&](GameObject& g) {
            if (next || g.name() != step.name) return;
            if (seen++ == step.index) next = &g;
        };
        if (!at) {
            for (GameObject* g : scene.objects())
                if (is_root(*g)) visit(*g);
        } else {
            for (Transform* child : at->transform().children()) visit(child->game_object());
        }
        if (!next) return nullptr;
        at = next;
        from = slash + 1;
    }
    if (at && !inactive && !at->active_in_hierarchy()) return nullptr;
    return at;
}

}  // namespace korvex
