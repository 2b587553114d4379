#include "korvex/host/inspect/object_path.h"

#include <algorithm>
#include <map>
#include <utility>
#include <string_view>

#include "korvex/host/scene/scene.h"

namespace korvex {

namespace {

/// Counts names as siblings come in order, giving each its index among those of its name.
class SiblingNames {
public:
    std::size_t next(const std::string& name) { return counts_[name]++; }

private:
    std::map<std::string, std::size_t, std::less<>> counts_;
};

}  // namespace

ObjectPaths::ObjectPaths(const Scene& scene) {
    order_.reserve(scene.object_count());
    paths_.reserve(scene.object_count());
    // Depth first with an explicit stack, so that a deep chain of parents cannot exhaust the call stack.
    std::vector<std::pair<const GameObject*, std::string>> stack;
    const auto push_children = [&](const GameObject& parent, const std::string& path) {
        const std::size_t first = stack.size();
        SiblingNames names;
        for (const Transform* child : parent.transform().children()) {
            const GameObject& c = child->game_object();
            stack.emplace_back(&c, path + "/" + object_path_step(c.name(), names.next(c.name())));
        }
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
    };
    SiblingNames roots;
    for (const GameObject* root : scene.objects()) {
        if (root->transform().parent()) continue;
        stack.emplace_back(root, object_path_step(root->name(), roots.next(root->name())));
        while (!stack.empty()) {
            auto [g, path] = std::move(stack.back());
            stack.pop_back();
            order_.push_back(g);
            push_children(*g, path);
            paths_.emplace(g, std::move(path));
        }
    }
}

std::string ObjectPaths::path(const GameObject& object) const {
    const auto it = paths_.find(&object);
    return it != paths_.end() ? it->second : object_path(object);
}

}  // namespace korvex
