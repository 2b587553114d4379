/*
 * Walks a scene file's JSON and the loaded object tree side by side, pairing entries by index, to
 * find a named object's manager component and its place in the file. locate_manager starts with
 * the "objects" array and the world's parentless objects, and search descends through "children"
 * on both sides. The result is right only while both sides keep the same order.
 */
#include "manager_lookup.h"

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/transform.h"
#include "korvex/host/world.h"
#include "korvex/protected_storage/player_pref_encryption_component.h"

namespace korvex::cli {

namespace {
using json = nlohmann::json;

std::optional<ManagerLocation> search(const json& objects, const json::json_pointer& at,
                                      const std::vector<GameObject*>& live, const std::string& name) {
    if (!objects.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < objects.size() && i < live.size(); ++i) {
        const json& o = objects[i];
        const json::json_pointer here = at / i;
        GameObject* g = live[i];
        if (o.is_object() && o.value("name", std::string()) == name && o.contains("components") &&
            o["components"].is_array()) {
            // The object's first manager entry in the file is its first manager component.
            auto* manager = g->get_component<PlayerPref_Encryption_Component>();
            // When the live object has no manager the loop is skipped, and the search goes on into
            // the children and later siblings even though the name matched.
            for (std::size_t c = 0; manager && c < o["components"].size(); ++c) {
                const json& entry = o["components"][c];
                if (entry.is_object() && entry.value("class", std::string()) == PlayerPref_Encryption_Component::kClassName)
                    return ManagerLocation{manager, here / "components" / c};
            }
        }
        if (o.is_object() && o.contains("children")) {
            std::vector<GameObject*> children;
            for (Transform* t : g->transform().children()) children.push_back(&t->game_object());
            // From /objects/0 this passes /objects/0/children, to which the nested call adds its
            // own index.
            if (auto found = search(o["children"], here / "children", children, name)) return found;
        }
    }
    return std::nullopt;
}
}  // namespace

std::optional<ManagerLocation> locate_manager(const json& document, World& world, const std::string& object_name) {
    if (!document.is_object() || !document.contains("objects")) return std::nullopt;
    std::vector<GameObject*> roots;
    // A parented object in this list would shift the pairing: with A, its child B, then C, the
    // file's entry 1 is C but would meet B.
    for (GameObject* g : world.scene().objects())
        if (g->transform().parent() == nullptr) roots.push_back(g);
    return search(document["objects"], json::json_pointer("/objects"), roots, object_name);
}

}  // namespace korvex::cli
