#include "korvex/host/inspect/catalog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "korvex/host/inspect/value_json.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/methods.h"
#include "korvex/host/values/field_kinds.h"

namespace korvex {

namespace {

using Json = nlohmann::ordered_json;

struct Rendered {
    Json json;
    std::string text;
};

std::string float_text(float f) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

std::string enum_text(const EnumType* type, int value) {
    if (type)
        if (const std::string* n = type->name_of(value)) return *n;
    return std::to_string(value);
}

Rendered render_scalar(const Scalar& s, const EnumType* fallback_enum) {
    struct Visitor {
        const EnumType* fallback;
        Rendered operator()(const Text& t) const {
            if (t.is_none()) return {nullptr, "none"};
            Json j = t.to_utf8();
            return {j, j.dump()};
        }
        Rendered operator()(int i) const { return {i, std::to_string(i)}; }
        Rendered operator()(float f) const { return {float_json(f), float_text(f)}; }
        Rendered operator()(bool b) const { return {b, b ? "true" : "false"}; }
        Rendered operator()(const Vector3& v) const {
            return {scalar_json(v), "(" + float_text(v.x) + ", " + float_text(v.y) + ", " + float_text(v.z) + ")"};
        }
        Rendered operator()(const Color& c) const {
            return {scalar_json(c),
                    "(" + float_text(c.r) + ", " + float_text(c.g) + ", " + float_text(c.b) + ", " + float_text(c.a) + ")"};
        }
        Rendered operator()(const ObjectRef& r) const {
            const GameObject* g = r.get();
            return g ? Rendered{g->name(), g->name()} : Rendered{nullptr, "none"};
        }
        Rendered operator()(const AssetRef& a) const { return a ? Rendered{a->name, a->name} : Rendered{nullptr, "none"}; }
        Rendered operator()(const MaterialRef& m) const {
            return m ? Rendered{m->name, m->name} : Rendered{nullptr, "none"};
        }
        Rendered operator()(const EnumValue& e) const {
            const EnumType* type = e.type ? e.type : fallback;
            const std::string name = enum_text(type, e.value);
            if (type && type->name_of(e.value)) return {name, name};
            return {e.value, name};
        }
    };
    return std::visit(Visitor{fallback_enum}, s);
}

template <class T>
Rendered render_param(const Param<T>& p, const EnumType* enum_type) {
    // A reset never binds, but a described instance might be bound: show the variable.
    if (p.is_bound()) return {Json{{"var", p.variable()->name()}}, "{var " + p.variable()->name() + "}"};
    if (p.is_none()) return {nullptr, "none"};
    return render_scalar(Scalar(p.value()), enum_type);
}

Rendered render_list(const std::vector<Rendered>& items) {
    Rendered r{Json::array(), "["};
    for (std::size_t i = 0; i < items.size(); ++i) {
        r.json.push_back(items[i].json);
        if (i) r.text += ", ";
        r.text += items[i].text;
    }
    r.text += "]";
    return r;
}

template <class T>
Rendered render_values(const std::vector<T>& values, const EnumType* enum_type) {
    std::vector<Rendered> items;
    for (const T& v : values) {
        if constexpr (std::is_same_v<T, Scalar>) items.push_back(render_scalar(v, enum_type));
        else items.push_back(render_scalar(Scalar(v), enum_type));
    }
    return render_list(items);
}

Rendered render_field(const FieldInfo& f) {
    return visit_field(f, [&](const auto& target, auto kind) -> Rendered {
        constexpr FieldCategory category = decltype(kind)::category;
        if constexpr (category == FieldCategory::EnumConstant) {
            return render_scalar(Scalar(EnumValue{target.type, target.value()}), f.enum_type);
        } else if constexpr (category == FieldCategory::ArrayParam) {
            if (target.variable())
                return {Json{{"var", target.variable()->name()}}, "{var " + target.variable()->name() + "}"};
            if (target.is_none()) return {nullptr, "none"};
            return render_values(target.array().items(), f.enum_type);
        } else if constexpr (category == FieldCategory::Event) {
            if (target.is_none()) return {nullptr, "none"};
            return {target.name(), target.name()};
        } else if constexpr (category == FieldCategory::Owner) {
            if (target.mode == OwnerParam::Mode::Owner) return {"owner", "owner"};
            return render_param(target.object, nullptr);
        } else if constexpr (category == FieldCategory::Param) {
            return render_param(target, f.enum_type);
        } else if constexpr (category == FieldCategory::EventList) {
            std::vector<Rendered> items;
            for (const auto& e : target)
                items.push_back(e.is_none() ? Rendered{nullptr, "none"} : Rendered{e.name(), e.name()});
            return render_list(items);
        } else if constexpr (category == FieldCategory::ParamList) {
            std::vector<Rendered> items;
            for (const auto& p : target) items.push_back(render_param(p, f.enum_type));
            return render_list(items);
        } else if constexpr (category == FieldCategory::ConstantList) {
            return render_values(target, f.enum_type);
        } else if constexpr (category == FieldCategory::Vector2Constant) {
            const auto component = [](float v) {
                return std::isinf(v) ? std::string(v > 0 ? "Infinity" : "-Infinity") : float_text(v);
            };
            return {vector2_json(target), "(" + component(target.x) + ", " + component(target.y) + ")"};
        } else {
            return render_scalar(Scalar(target), f.enum_type);
        }
    });
}

std::vector<CatalogField> describe_fields(const Fields& fields) {
    std::vector<CatalogField> out;
    for (const FieldInfo& f : fields.list()) {
        CatalogField c;
        c.name = std::string(f.name);
        c.shape = describe_shape(f);
        c.required = f.required;
        c.help = std::string(f.help);
        Rendered r = render_field(f);
        c.reset_json = r.json.dump();
        c.reset_text = std::move(r.text);
        if (f.enum_type)
            for (const auto& [member, value] : f.enum_type->members) c.members.push_back(member);
        c.range = describe_range(f);
        c.min = f.min;
        c.max = f.max;
        c.group = std::string(f.group);
        c.button = f.button;
        out.push_back(std::move(c));
    }
    return out;
}

CatalogEntry entry_for(const ActionClass& cls, const Registry& registry) {
    CatalogEntry e{std::string(cls.name), "action", cls.category, cls.help, {}, {}, {}, {}, {}};
    auto action = registry.create_action(cls.name);  // reset, so the fields hold their reset values
    Fields fields;
    action->describe(fields);
    e.fields = describe_fields(fields);
    return e;
}

CatalogEntry entry_for(const ComponentClass& cls, const Registry& registry) {
    CatalogEntry e{std::string(cls.name), "component", cls.category, cls.help, {}, {}, {}, {}, {}};
    auto component = registry.create_component(cls.name);  // constructor defaults
    Fields fields;
    component->describe(fields);
    e.fields = describe_fields(fields);
    Methods methods;
    component->describe_methods(methods);
    for (const auto& m : methods.list()) e.methods.push_back(std::string(m.name) + (m.takes_text() ? "(text)" : ""));
    for (std::string_view r : component->required_components()) e.requires_classes.emplace_back(r);
    for (std::string_view s : component->sent_events()) e.sends.emplace_back(s);
    for (std::string_view b : component->read_buttons()) e.buttons.emplace_back(b);
    return e;
}

Json entry_json(const CatalogEntry& e) {
    Json j;
    j["name"] = e.name;
    j["kind"] = e.kind;
    j["category"] = e.category;
    j["help"] = e.help;
    Json fields = Json::array();
    for (const CatalogField& f : e.fields) {
        Json fj;
        fj["name"] = f.name;
        fj["shape"] = f.shape;
        fj["required"] = f.required;
        fj["reset"] = Json::parse(f.reset_json);
        if (!f.members.empty()) fj["members"] = f.members;
        if (f.min) fj["min"] = *f.min;
        if (f.max) fj["max"] = *f.max;
        fj["help"] = f.help;
        if (!f.group.empty()) fj["group"] = f.group;
        fields.push_back(std::move(fj));
    }
    j["fields"] = std::move(fields);
    if (!e.methods.empty()) j["methods"] = e.methods;
    if (!e.requires_classes.empty()) j["requires"] = e.requires_classes;
    if (!e.sends.empty()) j["sends"] = e.sends;
    if (!e.buttons.empty()) j["buttons"] = e.buttons;
    return j;
}

std::string shape_with_members(const CatalogField& f) {
    if (!f.range.empty()) return f.shape + ", " + f.range;
    if (f.members.empty()) return f.shape;
    std::string s = f.shape + " (";
    for (std::size_t i = 0; i < f.members.size(); ++i) s += (i ? ", " : "") + f.members[i];
    return s + ")";
}

std::string pad(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string markdown_cell(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '|') out += "\\|";
        else if (c == '\n') out += ' ';
        else out += c;
    }
    return out;
}

}  // namespace

std::vector<CatalogEnum> catalog_enums(const Registry& registry) {
    std::vector<CatalogEnum> out;
    for (std::string_view name : registry.enum_names()) {
        const EnumType* type = registry.find_enum(name);
        CatalogEnum e{type->name, {}};
        for (const auto& [member, value] : type->members) e.members.push_back(member);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<CatalogEntry> catalog_entries(const Registry& registry) {
    std::vector<CatalogEntry> out;
    for (const ActionClass* a : registry.actions()) out.push_back(entry_for(*a, registry));
    for (const ComponentClass* c : registry.components()) out.push_back(entry_for(*c, registry));
    return out;
}

std::optional<CatalogEntry> catalog_entry(const Registry& registry, std::string_view name) {
    if (const ActionClass* a = registry.find_action(name)) return entry_for(*a, registry);
    if (const ComponentClass* c = registry.find_component(name)) return entry_for(*c, registry);
    return std::nullopt;
}

std::string catalog_json(const std::vector<CatalogEntry>& entries, const std::vector<CatalogEnum>& enums) {
    Json j = Json::array();
    for (const CatalogEntry& e : entries) j.push_back(entry_json(e));
    for (const CatalogEnum& e : enums) j.push_back(Json{{"name", e.name}, {"kind", "enumeration"}, {"members", e.members}});
    return j.dump(2) + "\n";
}

std::string catalog_json(const CatalogEntry& entry) { return entry_json(entry).dump(2) + "\n"; }

namespace {

/// `line` broken at spaces into lines of at most kTextWidth columns (a word longer than that stays
/// whole), each continuation indented by `indent` spaces; every line ends in a newline.
constexpr std::size_t kTextWidth = 100;
std::string wrap(const std::string& line, std::size_t indent) {
    std::string out;
    std::string_view rest = line;
    std::size_t lead = 0;  // columns already taken on the current line by its indentation
    while (lead + rest.size() > kTextWidth) {
        const std::size_t room = kTextWidth - lead;
        std::size_t cut = rest.rfind(' ', room);
        // Break after the leading indentation only; never at a space of the indentation itself.
        const std::size_t first_word = rest.find_first_not_of(' ');
        if (cut == std::string_view::npos || cut <= first_word) cut = rest.find(' ', room);
        if (cut == std::string_view::npos) break;
        std::string_view head = rest.substr(0, cut);
        while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
        out.append(lead, ' ');
        out += head;
        out += '\n';
        rest.remove_prefix(cut);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        lead = indent;
        if (indent >= kTextWidth / 2) lead = 4;
    }
    out.append(lead, ' ');
    out += rest;
    out += '\n';
    return out;
}

}  // namespace

std::string catalog_text(const CatalogEntry& e) {
    std::string out = e.name + " (" + e.kind + (e.category.empty() ? "" : ", " + e.category) + ")\n";
    if (!e.help.empty()) out += wrap("  " + e.help, 2);
    std::size_t wn = 0, ws = 0, wr = 0;
    // Columns are as wide as their widest short value; a long shape (an enumeration with its
    // members) or reset value breaks the alignment of its own line only.
    constexpr std::size_t kShapeColumn = 30, kResetColumn = 16;
    for (const CatalogField& f : e.fields) {
        wn = std::max(wn, f.name.size());
        if (const std::size_t n = shape_with_members(f).size(); n <= kShapeColumn) ws = std::max(ws, n);
        if (f.reset_text.size() <= kResetColumn) wr = std::max(wr, f.reset_text.size());
    }
    for (const CatalogField& f : e.fields) {
        const std::string shape = shape_with_members(f);
        std::string line = "  " + pad(f.name, wn) + "  ";
        if (shape.size() <= ws)
            line += pad(shape, ws) + "  " + pad(f.required ? "required" : "", 8) + "  reset " + pad(f.reset_text, wr);
        else  // past the columns: no padding, which wrapping would only scatter
            line += shape + (f.required ? "  required" : "") + "  reset " + f.reset_text;
        if (!f.group.empty()) line += "  [" + f.group + "]";
        if (!f.help.empty()) line += "  " + f.help;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += wrap(line, 4 + wn);
    }
    if (!e.methods.empty()) {
        std::string line = "  methods:";
        for (std::size_t i = 0; i < e.methods.size(); ++i) line += (i ? ", " : " ") + e.methods[i];
        out += wrap(line, 4);
    }
    if (!e.requires_classes.empty()) {
        std::string line = "  requires:";
        for (std::size_t i = 0; i < e.requires_classes.size(); ++i) line += (i ? ", " : " ") + e.requires_classes[i];
        out += wrap(line, 4);
    }
    if (!e.sends.empty()) {
        std::string line = "  sends:";
        for (std::size_t i = 0; i < e.sends.size(); ++i) line += (i ? ", \"" : " \"") + e.sends[i] + "\"";
        out += wrap(line, 4);
    }
    if (!e.buttons.empty()) {
        std::string line = "  reads buttons:";
        for (std::size_t i = 0; i < e.buttons.size(); ++i) line += (i ? ", \"" : " \"") + e.buttons[i] + "\"";
        out += wrap(line, 4);
    }
    return out;
}

std::string catalog_text(const std::vector<CatalogEntry>& entries) {
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) out += "\n";
        out += catalog_text(entries[i]);
    }
    return out;
}

std::string catalog_markdown(const CatalogEntry& e) {
    std::string out = "### " + e.name + " (" + e.kind + ")\n\n";
    if (!e.help.empty()) out += markdown_cell(e.help) + "\n\n";
    if (e.fields.empty()) {
        out += "No parameters.\n";
    } else {
        out += "| Name | Shape | Required | Reset | Description |\n|---|---|---|---|---|\n";
        for (const CatalogField& f : e.fields)
            out += "| `" + f.name + "` | " + markdown_cell(shape_with_members(f)) + " | " + (f.required ? "yes" : "") +
                   " | `" + markdown_cell(f.reset_text) + "` | " +
                   (f.group.empty() ? "" : "*" + markdown_cell(f.group) + ":* ") + markdown_cell(f.help) + " |\n";
    }
    if (!e.methods.empty()) {
        out += "\nMethods, called by name (`CallMethod`, clip events):";
        for (std::size_t i = 0; i < e.methods.size(); ++i) out += (i ? ", `" : " `") + e.methods[i] + "`";
        out += ".\n";
    }
    if (!e.requires_classes.empty()) {
        out += "\nRequires on the same object (added with it when missing):";
        for (std::size_t i = 0; i < e.requires_classes.size(); ++i) out += (i ? ", `" : " `") + e.requires_classes[i] + "`";
        out += ".\n";
    }
    if (!e.sends.empty()) {
        out += "\nSends the events:";
        for (std::size_t i = 0; i < e.sends.size(); ++i) out += (i ? ", \"" : " \"") + e.sends[i] + "\"";
        out += ".\n";
    }
    if (!e.buttons.empty()) {
        out += "\nReads the buttons (which the scene's settings must declare):";
        for (std::size_t i = 0; i < e.buttons.size(); ++i) out += (i ? ", \"" : " \"") + e.buttons[i] + "\"";
        out += ".\n";
    }
    return out;
}

std::string catalog_markdown(const std::vector<CatalogEntry>& entries, const std::vector<CatalogEnum>& enums) {
    std::vector<const CatalogEntry*> sorted;
    for (const CatalogEntry& e : entries) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CatalogEntry* a, const CatalogEntry* b) {
        return a->category != b->category ? a->category < b->category : a->name < b->name;
    });
    std::string out =
        "# Actions and components\n\n"
        "Generated from the classes' parameter declarations; do not edit by hand. `korvex actions [NAME] [--json]`\n"
        "prints the same catalog. Parameters not given in a scene file take the reset value shown here; \"none\"\n"
        "means unbound. A description that starts with an italic *Group:* opens the authoring group that this\n"
        "field and the ones after it belong to. The test `Runner.ActionCatalogPageIsCurrent` fails when this page\n"
        "is stale; to regenerate it, run `korvex actions --markdown > docs/actions.md`.\n";
    std::string category = "\x01";
    for (const CatalogEntry* e : sorted) {
        if (e->category != category) {
            category = e->category;
            out += "\n## " + (category.empty() ? std::string("Other") : category) + "\n";
        }
        out += "\n" + catalog_markdown(*e);
    }
    if (!enums.empty()) {
        out += "\n## Enumerations\n\nEnum variables name one of these in `\"enum\"`.\n\n| Name | Members |\n|---|---|\n";
        for (const CatalogEnum& e : enums) {
            std::string members;
            for (std::size_t i = 0; i < e.members.size(); ++i) members += (i ? ", " : "") + e.members[i];
            out += "| `" + e.name + "` | " + markdown_cell(members) + " |\n";
        }
    }
    return out;
}

}  // namespace korvex
