#pragma once
// The catalog of registered classes: every action and component with its category, help and
// declared fields (shape, required flag, reset value), as JSON, as a text listing and as Markdown.
// Everything is read from the classes' own declarations.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex {

class Registry;

struct CatalogField {
    std::string name;
    /// As describe_shape gives it, e.g. "int", "event", "bool constant".
    std::string shape;
    bool required = false;
    std::string help;
    /// The reset value as compact JSON text: null for none, e.g. "0", "false", "[0,0,0]", "\"owner\"".
    std::string reset_json;
    /// The reset value for people: "none", "0", "(0, 0, 0)", "owner".
    std::string reset_text;
    /// Enumeration members in declaration order (enum fields only).
    std::vector<std::string> members;
    /// The declared range of an int or float field, e.g. "0 or more"; empty when none.
    std::string range;
    std::optional<double> min;
    std::optional<double> max;
    /// The authoring group that starts at this field; empty when it goes on with the one before.
    std::string group;
    /// A text that names a virtual button, which the scene's settings must declare.
    bool button = false;
};

struct CatalogEntry {
    std::string name;
    /// "action" or "component".
    std::string kind;
    std::string category;
    std::string help;
    std::vector<CatalogField> fields;
    /// Components: the methods they publish by name, "Stop" or "PlayClip(text)".
    std::vector<std::string> methods;
    /// Components: the classes they need on the same object, which adding them adds.
    std::vector<std::string> requires_classes;
    /// Components: the events they send by a fixed name (Component::sent_events).
    std::vector<std::string> sends;
    /// Components: the virtual buttons they read by a fixed name (Component::read_buttons).
    std::vector<std::string> buttons;
};

/// A registered enumeration, which enum variables may name in "enum".
struct CatalogEnum {
    std::string name;
    /// Member names in declaration order.
    std::vector<std::string> members;
};

/// Every registered enumeration, sorted by name.
std::vector<CatalogEnum> catalog_enums(const Registry& registry);

/// Every registered action, then every component, each sorted by name.
std::vector<CatalogEntry> catalog_entries(const Registry& registry);
/// One class by its registered name; nullopt when no such class (suggesting a name is the caller's).
std::optional<CatalogEntry> catalog_entry(const Registry& registry, std::string_view name);

/// A JSON array of entries (or one entry as an object), two-space indented, ending in a newline.
/// Enumerations follow the classes as entries of kind "enumeration" with their members.
std::string catalog_json(const std::vector<CatalogEntry>& entries, const std::vector<CatalogEnum>& enums = {});
std::string catalog_json(const CatalogEntry& entry);
/// A readable listing: a header line per class, then one aligned line per field.
std::string catalog_text(const std::vector<CatalogEntry>& entries);
std::string catalog_text(const CatalogEntry& entry);
/// The page docs/actions.md: classes grouped by category, one table of fields each.
/// One class's section of that page: its heading, help and table of fields.
std::string catalog_markdown(const CatalogEntry& entry);
/// With enumerations, a closing section lists them with their members.
std::string catalog_markdown(const std::vector<CatalogEntry>& entries, const std::vector<CatalogEnum>& enums = {});

}  // namespace korvex
