#include "navigation.h"

#include <algorithm>

#include "korvex/host/runtime/contact_events.h"
#include "scene_context.h"
#include "scene_diagnostics.h"

namespace korvex::lsp {

namespace {

using Json = nlohmann::json;
using Kind = SourceTree::Kind;

// SymbolKind values.
constexpr int kSymbolClass = 5;
constexpr int kSymbolObject = 19;
constexpr int kSymbolEnumMember = 22;

}  // namespace

const Occurrence* Navigation::at(std::size_t offset) const {
    const SourceTree& tree = analysis.tree;
    const std::uint32_t node = tree.innermost(offset);
    if (node == SourceTree::kNone || tree.node(node).kind != Kind::string) return nullptr;
    // In the value, not in its key.
    if (offset < tree.node(node).begin) return nullptr;
    return index.at(node);
}

Json Navigation::range(std::uint32_t node) const {
    const SourceTree::Node& n = analysis.tree.node(node);
    return range_json(analysis.text, n.begin, n.end, encoding);
}

Json Navigation::location(std::uint32_t node) const { return {{"uri", uri}, {"range", range(node)}}; }

Json Navigation::definition(std::size_t offset) const {
    const Occurrence* o = at(offset);
    if (!o) return nullptr;
    const Occurrence* d = index.declaration(*o);
    return d ? location(d->node) : Json(nullptr);
}

Json Navigation::references(std::size_t offset, bool declaration) const {
    Json out = Json::array();
    const Occurrence* o = at(offset);
    if (!o) return out;
    for (const Occurrence* other : index.same(*o))
        if (declaration || !other->declaration) out.push_back(location(other->node));
    return out;
}

Json Navigation::prepare_rename(std::size_t offset) const {
    const Occurrence* o = at(offset);
    if (!o || o->kind == EntityKind::object || (o->kind == EntityKind::event && is_runtime_event(o->name)) ||
        !index.declaration(*o))
        return nullptr;
    const SourceTree::Node& n = analysis.tree.node(o->node);
    // The name between the quotes.
    return {{"range", range_json(analysis.text, n.begin + 1, n.closed ? n.end - 1 : n.end, encoding)},
            {"placeholder", o->name}};
}

Json Navigation::rename(std::size_t offset, const std::string& name, std::string& refused) const {
    const Occurrence* o = at(offset);
    if (!o || o->kind == EntityKind::object) {
        refused = "only a state, a variable or an event can be renamed";
        return nullptr;
    }
    if (o->kind == EntityKind::event && is_runtime_event(o->name)) {
        refused = o->name + " is sent by the runtime and cannot be renamed";
        return nullptr;
    }
    if (!index.declaration(*o)) {
        refused = std::string("the ") + entity_name(o->kind) + " \"" + o->name + "\" is not declared in its machine";
        return nullptr;
    }
    if (name.empty()) {
        refused = "a name cannot be empty";
        return nullptr;
    }
    const std::string machine = analysis.tree.member_string(o->scope, "name").value_or("");
    if (name != o->name) {
        for (const Occurrence& other : index.all())
            if (other.declaration && other.kind == o->kind && other.scope == o->scope && other.name == name) {
                refused = std::string("machine \"") + machine + "\" has " + (o->kind == EntityKind::event ? "an " : "a ") +
                          entity_name(o->kind) + " \"" + name + "\" already";
                return nullptr;
            }
        if (o->kind == EntityKind::event && is_runtime_event(name)) {
            refused = name + " is an event the runtime sends; give the event another name";
            return nullptr;
        }
    }
    Json edits = Json::array();
    for (const Occurrence* other : index.same(*o))
        edits.push_back({{"range", range(other->node)}, {"newText", json_quote(name)}});
    return {{"changes", {{uri, std::move(edits)}}}};
}

Json Navigation::symbols() const {
    const SourceTree& tree = analysis.tree;
    const auto name_of = [&](std::uint32_t node, const char* fallback) {
        std::string s = tree.member_string(node, "name").value_or("");
        return s.empty() ? std::string(fallback) : s;
    };
    const auto symbol = [&](std::uint32_t node, const char* fallback, int kind, const char* detail) {
        const std::uint32_t name = tree.member(node, "name");
        const SourceTree::Node& n = tree.node(node);
        Json r = range(node);
        Json selection = name != SourceTree::kNone ? range(name) : range_json(analysis.text, n.begin, n.begin, encoding);
        return Json{{"name", name_of(node, fallback)},
                    {"kind", kind},
                    {"detail", detail},
                    {"range", std::move(r)},
                    {"selectionRange", std::move(selection)},
                    {"children", Json::array()}};
    };
    const auto elements = [&](std::uint32_t owner, const char* key) {
        std::vector<std::uint32_t> out;
        const std::uint32_t list = tree.member(owner, key);
        if (list == SourceTree::kNone || tree.node(list).kind != Kind::array) return out;
        for (std::uint32_t c = tree.node(list).first_child; c != SourceTree::kNone; c = tree.node(c).next_sibling)
            if (tree.node(c).kind == Kind::object) out.push_back(c);
        return out;
    };
    Json out = Json::array();
    if (tree.root() == SourceTree::kNone) return out;
    // Objects nest as deep as the file does: depth first without recursion. Each object is
    // pushed into its parent's children before its own children are, and a JSON value keeps
    // its members where they are when the array that holds it grows.
    struct Pending {
        std::uint32_t node;
        Json* into;
    };
    std::vector<Pending> stack;
    for (auto it = elements(tree.root(), "objects"); std::uint32_t o : it) stack.push_back({o, &out});
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        Json object = symbol(p.node, "(unnamed object)", kSymbolObject, "object");
        for (std::uint32_t m : elements(p.node, "machines")) {
            Json machine = symbol(m, "(unnamed machine)", kSymbolClass, "machine");
            for (std::uint32_t s : elements(m, "states"))
                machine["children"].push_back(symbol(s, "(unnamed state)", kSymbolEnumMember, "state"));
            object["children"].push_back(std::move(machine));
        }
        p.into->push_back(std::move(object));
        Json* children = &p.into->back()["children"];
        const auto kids = elements(p.node, "children");
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, children});
    }
    return out;
}

}  // namespace korvex::lsp
