#include "completion.h"

#include <algorithm>
#include <set>

namespace korvex::lsp {

namespace {

using Json = nlohmann::json;
using Kind = SourceTree::Kind;

// CompletionItemKind values.
constexpr int kField = 5;
constexpr int kVariable = 6;
constexpr int kClass = 7;
constexpr int kProperty = 10;
constexpr int kValue = 12;
constexpr int kKeyword = 14;
constexpr int kReference = 18;
constexpr int kEnumMember = 20;
constexpr int kConstant = 21;
constexpr int kEvent = 23;

/// At most this many items; the list says it is incomplete beyond.
constexpr std::size_t kMaxItems = 2000;

constexpr const char* kPrimitives[] = {"cube", "sphere", "plane", "quad"};

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

/// The text a name takes between quotes.
std::string inner_text(const std::string& name) {
    const std::string quoted = json_quote(name);
    return quoted.substr(1, quoted.size() - 2);
}

struct Item {
    std::string label;
    int kind;
    std::string detail;
    std::string documentation;
};

class Builder {
public:
    Builder(const CursorContext& ctx, const TextDocument& doc, PositionEncoding encoding)
        : ctx_(ctx), doc_(doc), encoding_(encoding) {}

    void add(Item item) {
        if (!seen_.insert(item.label).second) return;
        if (items_.size() >= kMaxItems) {
            incomplete_ = true;
            return;
        }
        items_.push_back(std::move(item));
    }

    /// Items that replace the string (value or key) at the end of the chain, or go in at the cursor.
    Json finish(bool as_key_insert) const {
        const Step& last = ctx_.chain.back();
        const SourceTree::Node& n = last.n();
        std::size_t from = ctx_.offset;
        std::size_t to = ctx_.offset;
        bool closed = true;
        bool quoted = false;
        if (ctx_.in_key) {
            from = n.key_begin + 1;
            to = n.key_closed ? n.key_end - 1 : n.key_end;
            closed = n.key_closed;
            quoted = true;
        } else if (!as_key_insert && n.kind == Kind::string) {
            from = n.begin + 1;
            to = n.closed ? n.end - 1 : n.end;
            closed = n.closed;
            quoted = true;
        }
        Json items = Json::array();
        for (const Item& item : items_) {
            std::string text;
            if (as_key_insert) text = json_quote(item.label) + ": ";
            else if (quoted) text = inner_text(item.label) + (closed ? "" : "\"");
            else text = json_quote(item.label);
            Json j = {{"label", item.label},
                      {"kind", item.kind},
                      {"textEdit", {{"range", {{"start", pos(from)}, {"end", pos(to)}}}, {"newText", text}}}};
            // Clients filter by what the edit replaces; inside quotes that is the bare name.
            if (!quoted) j["filterText"] = json_quote(item.label);
            if (!item.detail.empty()) j["detail"] = item.detail;
            if (!item.documentation.empty()) j["documentation"] = {{"kind", "markdown"}, {"value", item.documentation}};
            items.push_back(std::move(j));
        }
        return {{"isIncomplete", incomplete_}, {"items", std::move(items)}};
    }

private:
    Json pos(std::size_t offset) const {
        const Position p = doc_.position(offset, encoding_);
        return {{"line", p.line}, {"character", p.character}};
    }
    const CursorContext& ctx_;
    const TextDocument& doc_;
    PositionEncoding encoding_;
    std::vector<Item> items_;
    std::set<std::string> seen_;
    bool incomplete_ = false;
};

/// The keys already given in an object, but for the one at `except`.
std::set<std::string> present_keys(const SourceTree& tree, std::uint32_t object, std::uint32_t except) {
    std::set<std::string> out;
    for (std::uint32_t c = tree.node(object).first_child; c != SourceTree::kNone; c = tree.node(c).next_sibling)
        if (c != except) out.insert(tree.key(c));
    return out;
}

void add_objects(Builder& b, const CursorContext& ctx, bool owner) {
    if (owner) b.add({"owner", kKeyword, "the action's own object", ""});
    const SceneObjects objects(*ctx.whole);
    std::set<std::string> names;
    for (const ObjectDecl& o : objects.all()) {
        b.add({o.path, kReference, "object", ""});
        // A child's name alone names it when it is the first of that name (objects are in file order).
        if (o.path != o.name && names.insert(o.name).second) b.add({o.name, kReference, "object " + o.path, ""});
        names.insert(o.name);
    }
}

void add_buttons(Builder& b, const CursorContext& ctx) {
    for (const std::string& name : scene_buttons(*ctx.whole)) b.add({name, kKeyword, "button", ""});
}

void add_events(Builder& b, const Step* machine) {
    if (machine)
        for (const auto& [name, node] : machine_events(*machine->tree, machine->node)) b.add({name, kEvent, "event", ""});
    b.add({"FINISHED", kEvent, "sent when every action of the state has finished", ""});
    b.add({"COLLISION ENTER", kEvent, "sent when a solid collider of the object starts touching another", ""});
    b.add({"COLLISION EXIT", kEvent, "sent when a solid collider of the object stops touching another", ""});
    b.add({"TRIGGER ENTER", kEvent, "sent when the object and a trigger (its own or the other's) start overlapping", ""});
    b.add({"TRIGGER EXIT", kEvent, "sent when the object and a trigger (its own or the other's) stop overlapping", ""});
}

void add_states(Builder& b, const Step* machine) {
    if (!machine) return;
    for (const auto& [name, node] : machine_states(*machine->tree, machine->node)) b.add({name, kConstant, "state", ""});
}

void add_closed_set(Builder& b, const nlohmann::json* schema) {
    if (!schema) return;
    for (const std::string& v : SceneCatalog::closed_set(*schema)) b.add({v, kEnumMember, "", ""});
}

/// The keys of an object of the chain's last step (or of its parent, when the cursor is in a key).
void complete_keys(Builder& b, const CursorContext& ctx, const Step& object, std::uint32_t except,
                   const SceneCatalog& catalog) {
    const std::set<std::string> present = present_keys(*object.tree, object.node, except);
    if (object.role == Role::params || object.role == Role::fields) {
        const Chain upto(ctx.chain.begin(), ctx.chain.begin() + (&object - ctx.chain.data()) + 1);
        if (const CatalogEntry* e = class_around(upto, catalog))
            for (const CatalogField& f : e->fields)
                if (!present.count(f.name)) b.add({f.name, kField, SceneCatalog::field_detail(f), f.help});
        return;
    }
    if (object.role == Role::param || object.role == Role::param_element) {
        b.add({"var", kProperty, "bound to a variable of the machine", ""});
        b.add({"object", kProperty, "an object by name", ""});
        return;
    }
    const nlohmann::json* schema = catalog.schema_of(object.role);
    // An expectation that says what it checks takes the keys of that kind only.
    if (object.role == Role::expectation)
        for (const char* kind : {"variable", "state", "field", "active", "position", "log", "event"})
            if (present.count(kind)) {
                if (const nlohmann::json* of_kind = catalog.definition(std::string("expect.") + kind)) schema = of_kind;
                break;
            }
    if (!schema || !schema->contains("properties")) return;
    for (const auto& [key, prop] : (*schema)["properties"].items()) {
        if (present.count(key)) continue;
        std::string detail = prop.value("description", "");
        if (detail.empty() && prop.contains("type") && prop["type"].is_string()) detail = prop["type"].get<std::string>();
        b.add({key, kProperty, detail, ""});
    }
}

/// The value of a string (or a value still missing) at the end of the chain.
void complete_value(Builder& b, const CursorContext& ctx, const SceneCatalog& catalog) {
    const Chain& chain = ctx.chain;
    const Step& last = chain.back();
    if (chain.size() < 2) return;
    const Step& parent = chain[chain.size() - 2];
    const std::string key = last.is_element ? std::string() : last.tree->key(last.node);
    const Step* machine = nearest(chain, Role::machine);

    if ((parent.role == Role::action || parent.role == Role::component) && key == "class") {
        const std::string kind = parent.role == Role::action ? "action" : "component";
        for (const CatalogEntry& e : catalog.entries())
            if (e.kind == kind) b.add({e.name, kClass, e.category, e.help});
        return;
    }
    if (last.role == Role::param_object) {
        const CatalogField* f = field_of(chain, catalog);
        if (key == "object") {
            add_objects(b, ctx, false);
        } else if (key == "var" && f && machine) {
            const bool element = parent.role == Role::param_element;
            for (const VariableDecl& v : machine_variables(*machine->tree, machine->node))
                if (fits(v, *f, element))
                    b.add({v.name, kVariable, v.type + (v.enumeration.empty() ? "" : " " + v.enumeration), ""});
        }
        return;
    }
    if (last.role == Role::param || last.role == Role::param_element) {
        const CatalogField* f = field_of(chain, catalog);
        if (!f) return;
        if (f->button) add_buttons(b, ctx);
        else if (f->shape == "event") add_events(b, machine);
        else if (!f->members.empty())
            for (const std::string& m : f->members) b.add({m, kEnumMember, f->shape, ""});
        else if (f->shape.find("owner_or_game_object") != std::string::npos) add_objects(b, ctx, true);
        else if (f->shape.find("game_object") != std::string::npos) add_objects(b, ctx, false);
        else if (f->shape.find("material") != std::string::npos)
            for (const std::string& m : scene_assets(*ctx.whole, "materials")) b.add({m, kValue, "material", ""});
        else if (f->shape.find("object") != std::string::npos) {
            for (const std::string& m : scene_assets(*ctx.whole, "materials")) b.add({m, kValue, "material", ""});
            for (const std::string& m : scene_assets(*ctx.whole, "meshes")) b.add({m, kValue, "mesh", ""});
            for (const char* p : kPrimitives) b.add({p, kValue, "primitive mesh", ""});
        }
        return;
    }
    switch (parent.role) {
        case Role::transition:
            if (key == "to") add_states(b, machine);
            else if (key == "event") add_events(b, machine);
            return;
        case Role::machine:
            if (key == "start") add_states(b, machine);
            return;
        case Role::variable:
            if (key == "enum") {
                for (const CatalogEnum& e : catalog.enums()) b.add({e.name, kClass, "enumeration", ""});
                return;
            }
            break;
        case Role::input:
            if (key == "press" || key == "release") {
                add_buttons(b, ctx);
                return;
            }
            break;
        case Role::expectation: {
            const SourceTree& tree = *parent.tree;
            const SceneObjects objects(*ctx.whole);
            const ObjectDecl* object = objects.find(tree.member_string(parent.node, "object").value_or(""));
            const std::uint32_t m =
                object ? object_machine(*ctx.whole, object->node, tree.member_string(parent.node, "machine").value_or(""))
                       : SourceTree::kNone;
            Step found;
            found.tree = ctx.whole;
            found.node = m;
            const Step* expected_machine = m == SourceTree::kNone ? nullptr : &found;
            if (key == "object") {
                add_objects(b, ctx, false);
            } else if (key == "machine" && object) {
                const std::uint32_t list = ctx.whole->member(object->node, "machines");
                if (list != SourceTree::kNone)
                    for (std::uint32_t c = ctx.whole->node(list).first_child; c != SourceTree::kNone;
                         c = ctx.whole->node(c).next_sibling)
                        if (auto name = ctx.whole->member_string(c, "name")) b.add({*name, kClass, "machine", ""});
            } else if (key == "state") {
                add_states(b, expected_machine);
            } else if (key == "event") {
                add_events(b, expected_machine);
            } else if (key == "variable" && expected_machine) {
                for (const VariableDecl& v : machine_variables(*ctx.whole, m)) b.add({v.name, kVariable, v.type, ""});
            } else if (key == "component" && object) {
                const std::uint32_t list = ctx.whole->member(object->node, "components");
                if (list != SourceTree::kNone)
                    for (std::uint32_t c = ctx.whole->node(list).first_child; c != SourceTree::kNone;
                         c = ctx.whole->node(c).next_sibling)
                        if (auto name = ctx.whole->member_string(c, "class")) b.add({*name, kClass, "component", ""});
            } else if (key == "field") {
                if (const CatalogEntry* e = catalog.entry(tree.member_string(parent.node, "component").value_or("")))
                    for (const CatalogField& f : e->fields) b.add({f.name, kField, SceneCatalog::field_detail(f), f.help});
            } else {
                break;
            }
            return;
        }
        default: break;
    }
    if (parent.n().kind == Kind::object) add_closed_set(b, catalog.schema_member(parent.role, key));
    else if (parent.role == Role::list && chain.size() >= 3)
        add_closed_set(b, catalog.schema_member(chain[chain.size() - 3].role, parent.key));
}

}  // namespace

const CatalogEntry* class_around(const Chain& chain, const SceneCatalog& catalog) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (it->role == Role::action || it->role == Role::component)
            return catalog.entry(it->tree->member_string(it->node, "class").value_or(""));
    return nullptr;
}

const CatalogField* field_of(const Chain& chain, const SceneCatalog& catalog) {
    const CatalogEntry* e = class_around(chain, catalog);
    if (!e || chain.empty()) return nullptr;
    const std::string& name = chain.back().key;
    for (const CatalogField& f : e->fields)
        if (f.name == name) return &f;
    return nullptr;
}

bool fits(const VariableDecl& v, const CatalogField& f, bool element) {
    std::string shape = f.shape;
    if (ends_with(shape, " constant") || ends_with(shape, " constants")) return false;
    constexpr std::string_view kList = "list of ";
    if (shape.rfind(kList, 0) == 0) {
        if (!element) return false;
        shape = shape.substr(kList.size());
    } else if (element) {
        return false;
    }
    if (shape == "owner_or_game_object") shape = "game_object";
    if (shape == "array") return ends_with(v.type, "[]");
    if (shape.rfind("enum ", 0) == 0) return v.type == "enum" && v.enumeration == shape.substr(5);
    if (shape.rfind("enum[] ", 0) == 0) return v.type == "enum[]" && v.enumeration == shape.substr(7);
    return v.type == shape;
}

Json complete(const CursorContext& ctx, const SceneCatalog& catalog, const TextDocument& doc, PositionEncoding encoding) {
    Builder b(ctx, doc, encoding);
    if (ctx.chain.empty()) return b.finish(false);
    const Step& last = ctx.chain.back();
    if (ctx.in_key) {
        if (ctx.chain.size() >= 2) complete_keys(b, ctx, ctx.chain[ctx.chain.size() - 2], last.node, catalog);
        return b.finish(false);
    }
    const SourceTree::Node& n = last.n();
    if (n.kind == Kind::object && ctx.offset > n.begin && (ctx.offset < n.end || !n.closed)) {
        complete_keys(b, ctx, last, SourceTree::kNone, catalog);
        return b.finish(true);
    }
    if (n.kind == Kind::string || n.kind == Kind::missing) complete_value(b, ctx, catalog);
    return b.finish(false);
}

}  // namespace korvex::lsp
