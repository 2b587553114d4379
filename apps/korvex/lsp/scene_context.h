#pragma once
// Where a place in a scene document stands in the scene's structure: the chain of values from
// the document down to it, each with its role (an object, a machine, a state, an action's
// parameter...), and the facts around it that editors ask about (the machine's variables, states
// and events; the file's objects and buttons). The roles follow the scene format's layout; what
// is valid stays the loader's to say.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "source_tree.h"

namespace korvex::lsp {

struct Analysis;

enum class Role : std::uint8_t {
    none,
    root,
    settings,
    button,  // a settings "buttons" entry
    object,
    transform,
    component,
    fields,
    machine,
    variable,
    event,  // a machine's "events" entry
    state,
    action,
    params,
    param,  // a parameter's or field's value; Step::key is its name
    param_element,
    param_object,  // {"var": ...} or {"object": ...} as a parameter's value
    transition,
    expectation,
    input,
    test,
    material,
    mesh,
    list,  // an array whose elements take Step::element
};

struct Step {
    const SourceTree* tree = nullptr;
    std::uint32_t node = SourceTree::kNone;
    Role role = Role::none;
    /// For a list, the role of its elements.
    Role element = Role::none;
    /// The member's key ("" for an array element or the root); for parameters, the parameter's name.
    std::string key;
    bool is_element = false;
    const SourceTree::Node& n() const { return tree->node(node); }
};
using Chain = std::vector<Step>;

/// The chain from the root to `node` of one tree.
Chain chain_to(const SourceTree& tree, std::uint32_t node);
/// The step one further down, from `parent` to its child `child` (of the same tree).
Step step_into(const Step& parent, const SourceTree& tree, std::uint32_t child);
/// The role of an object's member or an array's element under `parent`.
Step child_step(const Step& parent, const SourceTree& tree, std::uint32_t child, const std::string& key, bool is_element);

/// A cursor in a document: the chain to the innermost value there, and whether it is in that
/// value's key. When the last reading is older than the text, only the part around the cursor is
/// read again (from the start of the enclosing top-level entry, whose place has not moved), so
/// that a request costs the size of that entry and not of the document.
struct CursorContext {
    Chain chain;
    std::size_t offset = 0;
    bool in_key = false;
    /// The reading the document-wide facts come from (objects, buttons), maybe older than the text.
    const SourceTree* whole = nullptr;
    std::unique_ptr<SourceTree> fresh;
    std::shared_ptr<const Analysis> analysis;
};
std::unique_ptr<CursorContext> cursor_context(std::shared_ptr<const Analysis> latest, std::size_t dirty,
                                              std::string_view text, std::size_t offset);

/// The nearest step of a role, from the end of the chain; nullptr when none.
const Step* nearest(const Chain& chain, Role role);

/// A machine's declarations.
struct VariableDecl {
    std::string name;
    std::string type;
    /// For enum variables, the enumeration.
    std::string enumeration;
    std::uint32_t node;  // the declaration object
};
std::vector<VariableDecl> machine_variables(const SourceTree& tree, std::uint32_t machine);
std::vector<std::pair<std::string, std::uint32_t>> machine_states(const SourceTree& tree, std::uint32_t machine);
std::vector<std::pair<std::string, std::uint32_t>> machine_events(const SourceTree& tree, std::uint32_t machine);

/// The file's objects in file order (each before its children), with their paths from a root.
struct ObjectDecl {
    std::string name;
    std::string path;
    std::uint32_t node;
};
class SceneObjects {
public:
    explicit SceneObjects(const SourceTree& tree);
    const std::vector<ObjectDecl>& all() const { return objects_; }
    /// The object an object name or path names ("Hand", "Player/Hand"), as the loader resolves
    /// it: the first of that name, or the first at that path.
    const ObjectDecl* find(std::string_view name) const;

private:
    std::vector<ObjectDecl> objects_;
    std::unordered_map<std::string, std::size_t> first_by_name_;
    std::unordered_map<std::string, std::size_t> first_by_path_;
};
/// The machine of an object by name, or its only one when `name` is empty.
std::uint32_t object_machine(const SourceTree& tree, std::uint32_t object, std::string_view name);
/// The button names of the settings.
std::vector<std::string> scene_buttons(const SourceTree& tree);
/// The names of the materials and meshes.
std::vector<std::string> scene_assets(const SourceTree& tree, std::string_view list);

}  // namespace korvex::lsp
