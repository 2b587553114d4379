#include "hover.h"

#include "completion.h"
#include "scene_diagnostics.h"

namespace korvex::lsp {

namespace {

using Json = nlohmann::json;
using Kind = SourceTree::Kind;

/// The JSON text of a value, in a fenced block, shortened when long.
std::string source_block(const SourceTree& tree, std::uint32_t node) {
    const SourceTree::Node& n = tree.node(node);
    std::string text(tree.text().substr(n.begin, n.end - n.begin));
    if (text.size() > 400) text = text.substr(0, 400) + " ...";
    return "```json\n" + text + "\n```\n";
}

std::string hover_text(const CursorContext& ctx, const SceneCatalog& catalog) {
    const Chain& chain = ctx.chain;
    const Step& last = chain.back();
    const SourceTree& tree = *last.tree;
    const Step* parent = chain.size() >= 2 ? &chain[chain.size() - 2] : nullptr;
    const std::string key = last.is_element ? std::string() : tree.key(last.node);
    if (ctx.in_key) {
        if (!parent) return {};
        if (parent->role == Role::params || parent->role == Role::fields) {
            const CatalogEntry* e = class_around(chain, catalog);
            const CatalogField* f = e ? catalog.field(e->name, key) : nullptr;
            return f ? SceneCatalog::field_markdown(*e, *f) : std::string();
        }
        const nlohmann::json* schema = catalog.schema_member(parent->role, key);
        if (schema && schema->contains("description"))
            return "**" + key + "**: " + (*schema)["description"].get<std::string>();
        return {};
    }
    if (last.n().kind != Kind::string || !parent) return {};
    const std::string value = tree.string_value(last.node);
    if ((parent->role == Role::action || parent->role == Role::component) && key == "class") {
        const CatalogEntry* e = catalog.entry(value);
        return e ? SceneCatalog::class_markdown(*e) : std::string();
    }
    if (last.role == Role::param_object && key == "var") {
        const Step* machine = nearest(chain, Role::machine);
        if (!machine) return {};
        for (const VariableDecl& v : machine_variables(*machine->tree, machine->node))
            if (v.name == value)
                return "variable **" + v.name + "**: " + v.type + (v.enumeration.empty() ? "" : " " + v.enumeration) +
                       " (machine " + machine->tree->member_string(machine->node, "name").value_or("?") + ")\n\n" +
                       source_block(*machine->tree, v.node);
        return {};
    }
    if (last.role == Role::param || last.role == Role::param_element) {
        const CatalogEntry* e = class_around(chain, catalog);
        const CatalogField* f = field_of(chain, catalog);
        return f ? SceneCatalog::field_markdown(*e, *f) : std::string();
    }
    if ((parent->role == Role::transition && key == "to") || (parent->role == Role::machine && key == "start")) {
        const Step* machine = nearest(chain, Role::machine);
        if (!machine) return {};
        for (const auto& [name, node] : machine_states(*machine->tree, machine->node))
            if (name == value) return "state **" + name + "**";
    }
    return {};
}

}  // namespace

Json hover(const CursorContext& ctx, const SceneCatalog& catalog, const TextDocument& doc, PositionEncoding encoding) {
    if (ctx.chain.empty()) return nullptr;
    const std::string text = hover_text(ctx, catalog);
    if (text.empty()) return nullptr;
    const SourceTree::Node& n = ctx.chain.back().n();
    const bool key = ctx.in_key;
    return {{"contents", {{"kind", "markdown"}, {"value", text}}},
            {"range", range_json(doc, key ? n.key_begin : n.begin, key ? n.key_end : n.end, encoding)}};
}

}  // namespace korvex::lsp
