#include "scene_catalog.h"

#include "korvex/host/inspect/schemas.h"

namespace korvex::lsp {

SceneCatalog::SceneCatalog(const Registry& registry)
    : entries_(catalog_entries(registry)),
      enums_(catalog_enums(registry)),
      schema_(nlohmann::json::parse(scene_schema(registry))) {
    for (std::size_t i = 0; i < entries_.size(); ++i) by_name_.emplace(entries_[i].name, i);
}

const CatalogEntry* SceneCatalog::entry(std::string_view name) const {
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : &entries_[it->second];
}

const CatalogField* SceneCatalog::field(std::string_view class_name, std::string_view name) const {
    const CatalogEntry* e = entry(class_name);
    if (!e) return nullptr;
    for (const CatalogField& f : e->fields)
        if (f.name == name) return &f;
    return nullptr;
}

const nlohmann::json* SceneCatalog::resolve(const nlohmann::json* schema) const {
    for (int hops = 0; schema && schema->is_object() && schema->contains("$ref") && hops < 8; ++hops) {
        const std::string ref = (*schema)["$ref"].get<std::string>();
        constexpr std::string_view kDefs = "#/$defs/";
        if (ref.rfind(kDefs, 0) != 0) return nullptr;
        const auto& defs = schema_["$defs"];
        const auto it = defs.find(ref.substr(kDefs.size()));
        schema = it == defs.end() ? nullptr : &*it;
    }
    return schema;
}

const nlohmann::json* SceneCatalog::definition(std::string_view name) const {
    const auto& defs = schema_["$defs"];
    const auto it = defs.find(std::string(name));
    return it == defs.end() ? nullptr : &*it;
}

const nlohmann::json* SceneCatalog::schema_of(Role role) const {
    const auto def = [&](const char* name) -> const nlohmann::json* {
        const auto& defs = schema_["$defs"];
        const auto it = defs.find(name);
        return it == defs.end() ? nullptr : &*it;
    };
    switch (role) {
        case Role::root: return &schema_;
        case Role::settings: return def("settings");
        case Role::object: return def("object");
        case Role::transform: return schema_member(Role::object, "transform");
        case Role::component: return def("component");
        case Role::machine: return def("machine");
        case Role::variable: return def("variable");
        case Role::state: return def("state");
        case Role::action: return def("action");
        case Role::transition: return def("transition");
        case Role::expectation: return def("expectation");
        case Role::input: return def("input");
        case Role::test: return def("test");
        case Role::material: return def("material");
        case Role::mesh: return def("mesh");
        case Role::button: {
            const nlohmann::json* buttons = schema_member(Role::settings, "buttons");
            if (!buttons || !buttons->contains("items") || !(*buttons)["items"].contains("oneOf")) return nullptr;
            for (const auto& option : (*buttons)["items"]["oneOf"])
                if (option.value("type", "") == "object") return &option;
            return nullptr;
        }
        default: return nullptr;
    }
}

const nlohmann::json* SceneCatalog::schema_member(Role role, std::string_view key) const {
    const nlohmann::json* of = resolve(schema_of(role));
    if (!of || !of->contains("properties")) return nullptr;
    const auto& props = (*of)["properties"];
    const auto it = props.find(std::string(key));
    return it == props.end() ? nullptr : resolve(&*it);
}

std::vector<std::string> SceneCatalog::closed_set(const nlohmann::json& schema) {
    std::vector<std::string> out;
    const nlohmann::json* s = &schema;
    if (s->contains("items") && (*s)["items"].contains("enum")) s = &(*s)["items"];
    if (!s->contains("enum")) return out;
    for (const auto& v : (*s)["enum"])
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

std::string SceneCatalog::class_markdown(const CatalogEntry& entry) { return catalog_markdown(entry); }

std::string SceneCatalog::field_detail(const CatalogField& f) {
    std::string out = f.shape;
    if (!f.range.empty()) out += ", " + f.range;
    if (f.required) out += ", required";
    out += ", reset " + f.reset_text;
    return out;
}

std::string SceneCatalog::field_markdown(const CatalogEntry& entry, const CatalogField& f) {
    std::string out = "**" + f.name + "** (" + entry.kind + " " + entry.name + ")\n\n" + f.help + "\n\n";
    out += "- kind: " + f.shape + "\n";
    if (!f.range.empty()) out += "- range: " + f.range + "\n";
    if (!f.members.empty()) {
        out += "- members:";
        for (std::size_t i = 0; i < f.members.size(); ++i) out += (i ? ", " : " ") + f.members[i];
        out += "\n";
    }
    out += std::string("- required: ") + (f.required ? "yes" : "no") + "\n";
    out += "- default: " + f.reset_text + "\n";
    return out;
}

}  // namespace korvex::lsp
