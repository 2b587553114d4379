#include "scene_context.h"

#include <algorithm>

#include "document_store.h"

namespace korvex::lsp {

namespace {

using Kind = SourceTree::Kind;

/// The role of a member `key` of a value of role `parent`, and of its elements when it is a list.
std::pair<Role, Role> member_role(Role parent, std::string_view key) {
    switch (parent) {
        case Role::root:
            if (key == "settings") return {Role::settings, Role::none};
            if (key == "objects") return {Role::list, Role::object};
            if (key == "expect") return {Role::list, Role::expectation};
            if (key == "input") return {Role::list, Role::input};
            if (key == "test") return {Role::test, Role::none};
            if (key == "materials") return {Role::list, Role::material};
            if (key == "meshes") return {Role::list, Role::mesh};
            break;
        case Role::settings:
            if (key == "buttons") return {Role::list, Role::button};
            break;
        case Role::object:
            if (key == "children") return {Role::list, Role::object};
            if (key == "machines") return {Role::list, Role::machine};
            if (key == "components") return {Role::list, Role::component};
            if (key == "transform") return {Role::transform, Role::none};
            break;
        case Role::machine:
            if (key == "variables") return {Role::list, Role::variable};
            if (key == "states") return {Role::list, Role::state};
            if (key == "global_transitions") return {Role::list, Role::transition};
            if (key == "events") return {Role::list, Role::event};
            break;
        case Role::state:
            if (key == "actions") return {Role::list, Role::action};
            if (key == "transitions") return {Role::list, Role::transition};
            break;
        case Role::action:
            if (key == "params") return {Role::params, Role::none};
            break;
        case Role::component:
            if (key == "fields") return {Role::fields, Role::none};
            break;
        case Role::params:
        case Role::fields: return {Role::param, Role::param_element};
        case Role::param:
        case Role::param_element:
            if (key == "var" || key == "object") return {Role::param_object, Role::none};
            break;
        default: break;
    }
    return {Role::none, Role::none};
}

}  // namespace

Step child_step(const Step& parent, const SourceTree& tree, std::uint32_t child, const std::string& key, bool is_element) {
    Step s;
    s.tree = &tree;
    s.node = child;
    s.is_element = is_element;
    if (is_element) {
        s.role = parent.role == Role::list ? parent.element : parent.role == Role::param ? Role::param_element : Role::none;
        // A parameter's list element keeps the parameter's name.
        if (s.role == Role::param_element) s.key = parent.key;
    } else {
        s.key = key;
        const auto [role, element] = member_role(parent.role, key);
        s.role = role;
        s.element = element;
        if (role == Role::param_object) s.key = parent.key;
        if (role == Role::param && tree.node(child).kind == Kind::array) s.element = Role::param_element;
    }
    return s;
}

Step step_into(const Step& parent, const SourceTree& tree, std::uint32_t child) {
    const bool element = tree.node(parent.node).kind == Kind::array;
    return child_step(parent, tree, child, element ? std::string() : tree.key(child), element);
}

Chain chain_to(const SourceTree& tree, std::uint32_t node) {
    std::vector<std::uint32_t> nodes;
    for (std::uint32_t at = node; at != SourceTree::kNone; at = tree.node(at).parent) nodes.push_back(at);
    std::reverse(nodes.begin(), nodes.end());
    Chain chain;
    if (nodes.empty()) return chain;
    Step root;
    root.tree = &tree;
    root.node = nodes[0];
    root.role = tree.node(nodes[0]).kind == Kind::object ? Role::root : Role::none;
    chain.push_back(root);
    for (std::size_t i = 1; i < nodes.size(); ++i) chain.push_back(step_into(chain.back(), tree, nodes[i]));
    return chain;
}

const Step* nearest(const Chain& chain, Role role) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (it->role == role) return &*it;
    return nullptr;
}

std::unique_ptr<CursorContext> cursor_context(std::shared_ptr<const Analysis> latest, std::size_t dirty,
                                              std::string_view text, std::size_t offset) {
    auto ctx = std::make_unique<CursorContext>();
    ctx->offset = offset;
    ctx->analysis = latest;
    const SourceTree* tree = nullptr;
    std::uint32_t checkpoint = SourceTree::kNone;
    const bool current = latest && dirty >= text.size() && latest->tree.text().size() == text.size();
    if (current) {
        tree = &latest->tree;
    } else if (latest && latest->tree.root() != SourceTree::kNone) {
        // The last top-level entry (a member of the document, or an element of one of its
        // arrays) that starts before both the cursor and the first edit since the reading.
        const SourceTree& old = latest->tree;
        const auto consider = [&](std::uint32_t n) {
            if (old.node(n).begin < dirty && old.node(n).begin <= offset &&
                (checkpoint == SourceTree::kNone || old.node(n).begin > old.node(checkpoint).begin))
                checkpoint = n;
        };
        for (std::uint32_t m = old.node(old.root()).first_child; m != SourceTree::kNone; m = old.node(m).next_sibling) {
            if (old.node(m).begin > offset) break;
            consider(m);
            if (old.node(m).kind != Kind::array) continue;
            // The elements are in order: the last that starts early enough is found from the end
            // of the run that does.
            for (std::uint32_t e = old.node(m).first_child; e != SourceTree::kNone; e = old.node(e).next_sibling) {
                if (old.node(e).begin > offset || old.node(e).begin >= dirty) break;
                consider(e);
            }
        }
        if (checkpoint != SourceTree::kNone &&
            (old.node(checkpoint).kind == Kind::object || old.node(checkpoint).kind == Kind::array)) {
            ctx->fresh = std::make_unique<SourceTree>(SourceTree::parse_view(text, old.node(checkpoint).begin, true));
            const std::uint32_t r = ctx->fresh->root();
            if (r == SourceTree::kNone || offset > ctx->fresh->node(r).end || offset < ctx->fresh->node(r).begin)
                ctx->fresh.reset();
        }
        if (!ctx->fresh) {
            ctx->fresh = std::make_unique<SourceTree>(SourceTree::parse_view(text));
            tree = ctx->fresh.get();
            checkpoint = SourceTree::kNone;
        }
        ctx->whole = &old;
    } else {
        ctx->fresh = std::make_unique<SourceTree>(SourceTree::parse_view(text));
        tree = ctx->fresh.get();
    }
    if (tree) {
        if (!ctx->whole) ctx->whole = tree;
        const std::uint32_t n = tree->innermost(offset);
        if (n != SourceTree::kNone) ctx->chain = chain_to(*tree, n);
    } else {
        // The old reading's chain down to the entry, then the fresh reading of the entry.
        const SourceTree& old = latest->tree;
        Chain upper = chain_to(old, checkpoint);
        const Step above = upper[upper.size() - 2];
        upper.pop_back();
        const SourceTree& fresh = *ctx->fresh;
        const Step& entry = child_step(above, fresh, fresh.root(), old.key(checkpoint),
                                       old.node(old.node(checkpoint).parent).kind == Kind::array);
        upper.push_back(entry);
        const std::uint32_t n = fresh.innermost(offset);
        std::vector<std::uint32_t> nodes;
        for (std::uint32_t at = n; at != SourceTree::kNone && at != fresh.root(); at = fresh.node(at).parent)
            nodes.push_back(at);
        std::reverse(nodes.begin(), nodes.end());
        for (std::uint32_t at : nodes) upper.push_back(step_into(upper.back(), fresh, at));
        ctx->chain = std::move(upper);
    }
    // A cursor just before a member or an element is between them, in the container.
    while (ctx->chain.size() > 1) {
        const SourceTree::Node& last = ctx->chain.back().n();
        const bool before = last.has_key() ? offset <= last.key_begin : offset <= last.begin && last.kind != Kind::missing;
        if (!before) break;
        ctx->chain.pop_back();
    }
    if (!ctx->chain.empty()) {
        const SourceTree::Node& last = ctx->chain.back().n();
        ctx->in_key = last.has_key() && offset >= last.key_begin && offset <= last.key_end &&
                      (offset < last.begin || (last.kind == Kind::missing && last.begin == last.key_end));
    }
    return ctx;
}

std::vector<VariableDecl> machine_variables(const SourceTree& tree, std::uint32_t machine) {
    std::vector<VariableDecl> out;
    const std::uint32_t list = tree.member(machine, "variables");
    if (list == SourceTree::kNone || tree.node(list).kind != Kind::array) return out;
    for (std::uint32_t v = tree.node(list).first_child; v != SourceTree::kNone; v = tree.node(v).next_sibling) {
        const auto name = tree.member_string(v, "name");
        if (!name) continue;
        out.push_back({*name, tree.member_string(v, "type").value_or(""), tree.member_string(v, "enum").value_or(""), v});
    }
    return out;
}

namespace {

std::vector<std::pair<std::string, std::uint32_t>> names_in(const SourceTree& tree, std::uint32_t owner,
                                                            std::string_view key, bool plain) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    const std::uint32_t list = tree.member(owner, key);
    if (list == SourceTree::kNone || tree.node(list).kind != Kind::array) return out;
    for (std::uint32_t v = tree.node(list).first_child; v != SourceTree::kNone; v = tree.node(v).next_sibling) {
        if (plain && tree.node(v).kind == Kind::string) {
            out.emplace_back(tree.string_value(v), v);
        } else if (!plain) {
            const std::uint32_t name = tree.member(v, "name");
            if (name != SourceTree::kNone && tree.node(name).kind == Kind::string)
                out.emplace_back(tree.string_value(name), name);
        }
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::uint32_t>> machine_states(const SourceTree& tree, std::uint32_t machine) {
    return names_in(tree, machine, "states", false);
}

std::vector<std::pair<std::string, std::uint32_t>> machine_events(const SourceTree& tree, std::uint32_t machine) {
    return names_in(tree, machine, "events", true);
}

SceneObjects::SceneObjects(const SourceTree& tree) {
    std::vector<ObjectDecl>& out = objects_;
    const std::uint32_t roots = tree.member(tree.root(), "objects");
    if (roots == SourceTree::kNone || tree.node(roots).kind != Kind::array) return;
    // Depth first, each object before its children, without recursion.
    std::vector<std::pair<std::uint32_t, std::string>> stack;
    const auto index = [&] {
        for (std::size_t i = 0; i < out.size(); ++i) {
            first_by_name_.emplace(out[i].name, i);
            first_by_path_.emplace(out[i].path, i);
        }
    };
    std::vector<std::uint32_t> level;
    for (std::uint32_t o = tree.node(roots).first_child; o != SourceTree::kNone; o = tree.node(o).next_sibling)
        level.push_back(o);
    for (auto it = level.rbegin(); it != level.rend(); ++it) stack.emplace_back(*it, "");
    while (!stack.empty()) {
        auto [o, prefix] = std::move(stack.back());
        stack.pop_back();
        if (tree.node(o).kind != Kind::object) continue;
        const std::string name = tree.member_string(o, "name").value_or("");
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        out.push_back({name, path, o});
        const std::uint32_t kids = tree.member(o, "children");
        if (kids == SourceTree::kNone || tree.node(kids).kind != Kind::array) continue;
        level.clear();
        for (std::uint32_t c = tree.node(kids).first_child; c != SourceTree::kNone; c = tree.node(c).next_sibling)
            level.push_back(c);
        for (auto it = level.rbegin(); it != level.rend(); ++it) stack.emplace_back(*it, path);
    }
    index();
}

const ObjectDecl* SceneObjects::find(std::string_view name) const {
    const auto& map = name.find('/') == std::string_view::npos ? first_by_name_ : first_by_path_;
    const auto it = map.find(std::string(name));
    return it == map.end() ? nullptr : &objects_[it->second];
}

std::uint32_t object_machine(const SourceTree& tree, std::uint32_t object, std::string_view name) {
    const std::uint32_t list = tree.member(object, "machines");
    if (list == SourceTree::kNone || tree.node(list).kind != Kind::array) return SourceTree::kNone;
    std::uint32_t only = SourceTree::kNone;
    std::size_t count = 0;
    for (std::uint32_t m = tree.node(list).first_child; m != SourceTree::kNone; m = tree.node(m).next_sibling) {
        if (!name.empty() && tree.member_string(m, "name") == std::string(name)) return m;
        only = m;
        ++count;
    }
    return name.empty() && count == 1 ? only : SourceTree::kNone;
}

std::vector<std::string> scene_buttons(const SourceTree& tree) {
    std::vector<std::string> out;
    const std::uint32_t settings = tree.member(tree.root(), "settings");
    const std::uint32_t list = tree.member(settings, "buttons");
    if (list == SourceTree::kNone || tree.node(list).kind != Kind::array) return out;
    for (std::uint32_t b = tree.node(list).first_child; b != SourceTree::kNone; b = tree.node(b).next_sibling) {
        if (tree.node(b).kind == Kind::string) out.push_back(tree.string_value(b));
        else if (auto name = tree.member_string(b, "name")) out.push_back(*name);
    }
    return out;
}

std::vector<std::string> scene_assets(const SourceTree& tree, std::string_view list) {
    std::vector<std::string> out;
    for (auto& [name, node] : names_in(tree, tree.root(), list, false)) out.push_back(name);
    return out;
}

}  // namespace korvex::lsp
