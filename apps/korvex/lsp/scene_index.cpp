#include "scene_index.h"

#include <algorithm>

#include "completion.h"
#include "scene_catalog.h"
#include "scene_context.h"

namespace korvex::lsp {

namespace {

using Kind = SourceTree::Kind;

bool names_objects(const CatalogField& f) { return f.shape.find("game_object") != std::string::npos; }

}  // namespace

const char* entity_name(EntityKind kind) {
    switch (kind) {
        case EntityKind::state: return "state";
        case EntityKind::variable: return "variable";
        case EntityKind::event: return "event";
        case EntityKind::object: return "object";
    }
    return "";
}

SceneIndex::SceneIndex(const SourceTree& tree, const SceneCatalog& catalog) {
    if (tree.root() == SourceTree::kNone) return;
    const SceneObjects objects(tree);
    // Object names are resolved once every object is known.
    std::vector<Occurrence> object_refs;
    const auto object_ref = [&](const std::string& name, std::uint32_t node) {
        if (name != "owner") object_refs.push_back({EntityKind::object, SourceTree::kNone, name, node, false});
    };

    // Depth first over the tree, with the chain of steps down to the value at hand.
    Chain chain = chain_to(tree, tree.root());
    std::vector<std::uint32_t> next{tree.node(tree.root()).first_child};
    std::vector<std::uint32_t> machines{SourceTree::kNone};
    while (!next.empty()) {
        const std::uint32_t child = next.back();
        if (child == SourceTree::kNone) {
            next.pop_back();
            chain.pop_back();
            machines.pop_back();
            continue;
        }
        next.back() = tree.node(child).next_sibling;
        const Step& parent = chain.back();
        Step step = step_into(parent, tree, child);
        const SourceTree::Node& n = tree.node(child);
        if (n.kind == Kind::object || n.kind == Kind::array) {
            chain.push_back(std::move(step));
            machines.push_back(chain.back().role == Role::machine ? chain.back().node : machines.back());
            next.push_back(n.first_child);
            continue;
        }
        if (n.kind != Kind::string) continue;
        const std::string key = step.is_element ? std::string() : tree.key(child);
        const std::uint32_t machine = machines.back();
        const auto add = [&](EntityKind kind, bool declaration) {
            occurrences_.push_back({kind, machine, tree.string_value(child), child, declaration});
        };
        if (parent.role == Role::state && key == "name") add(EntityKind::state, true);
        else if (parent.role == Role::variable && key == "name") add(EntityKind::variable, true);
        else if (step.role == Role::event) add(EntityKind::event, true);
        else if (parent.role == Role::transition && key == "to") add(EntityKind::state, false);
        else if (parent.role == Role::transition && key == "event") add(EntityKind::event, false);
        else if (parent.role == Role::machine && key == "start") add(EntityKind::state, false);
        else if (parent.role == Role::object && key == "name")
            occurrences_.push_back({EntityKind::object, parent.node, tree.string_value(child), child, true});
        else if (step.role == Role::param_object && key == "var" && machine != SourceTree::kNone)
            add(EntityKind::variable, false);
        else if (step.role == Role::param_object && key == "object") object_ref(tree.string_value(child), child);
        else if (step.role == Role::param || step.role == Role::param_element) {
            chain.push_back(step);
            const CatalogField* f = field_of(chain, catalog);
            chain.pop_back();
            if (!f) continue;
            if (f->shape == "event" && machine != SourceTree::kNone) add(EntityKind::event, false);
            else if (names_objects(*f)) object_ref(tree.string_value(child), child);
        }
    }

    // Expectations name an object, then a machine of it, then what they check.
    const std::uint32_t expect = tree.member(tree.root(), "expect");
    if (expect != SourceTree::kNone && tree.node(expect).kind == Kind::array) {
        for (std::uint32_t e = tree.node(expect).first_child; e != SourceTree::kNone; e = tree.node(e).next_sibling) {
            const std::uint32_t object_node = tree.member(e, "object");
            if (object_node == SourceTree::kNone || tree.node(object_node).kind != Kind::string) continue;
            const std::string name = tree.string_value(object_node);
            object_ref(name, object_node);
            const ObjectDecl* object = objects.find(name);
            if (!object) continue;
            const std::uint32_t machine = object_machine(tree, object->node, tree.member_string(e, "machine").value_or(""));
            if (machine == SourceTree::kNone) continue;
            for (const auto& [key, kind] :
                 {std::pair{"state", EntityKind::state}, std::pair{"variable", EntityKind::variable},
                  std::pair{"event", EntityKind::event}}) {
                const std::uint32_t v = tree.member(e, key);
                if (v != SourceTree::kNone && tree.node(v).kind == Kind::string)
                    occurrences_.push_back({kind, machine, tree.string_value(v), v, false});
            }
        }
    }
    for (Occurrence& o : object_refs)
        if (const ObjectDecl* object = objects.find(o.name)) {
            o.scope = object->node;
            occurrences_.push_back(std::move(o));
        }
    std::sort(occurrences_.begin(), occurrences_.end(),
              [&](const Occurrence& a, const Occurrence& b) { return tree.node(a.node).begin < tree.node(b.node).begin; });
}

const Occurrence* SceneIndex::at(std::uint32_t node) const {
    for (const Occurrence& o : occurrences_)
        if (o.node == node) return &o;
    return nullptr;
}

std::vector<const Occurrence*> SceneIndex::same(const Occurrence& o) const {
    std::vector<const Occurrence*> out;
    for (const Occurrence& other : occurrences_)
        if (other.kind == o.kind && other.scope == o.scope && (o.kind == EntityKind::object || other.name == o.name))
            out.push_back(&other);
    return out;
}

const Occurrence* SceneIndex::declaration(const Occurrence& o) const {
    for (const Occurrence* other : same(o))
        if (other->declaration) return other;
    return nullptr;
}

}  // namespace korvex::lsp
