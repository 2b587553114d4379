#pragma once
// What the registry says about classes, for completion and hover: the catalog's entries by name,
// the enumerations, and the scene schema generated from the same registry, which knows the keys
// and the closed sets of values of every part of a scene file.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "korvex/host/inspect/catalog.h"
#include "scene_context.h"

namespace korvex {
class Registry;
}

namespace korvex::lsp {

class SceneCatalog {
public:
    explicit SceneCatalog(const Registry& registry);

    const std::vector<CatalogEntry>& entries() const { return entries_; }
    const CatalogEntry* entry(std::string_view name) const;
    /// A class's field (parameter) by name.
    const CatalogField* field(std::string_view class_name, std::string_view field) const;
    const std::vector<CatalogEnum>& enums() const { return enums_; }

    /// The schema of an object of `role` (its "properties" are its keys), or nullptr.
    const nlohmann::json* schema_of(Role role) const;
    /// A definition of the schema by name ("expect.state"), or nullptr.
    const nlohmann::json* definition(std::string_view name) const;
    /// The schema of a member of an object of `role`, or nullptr.
    const nlohmann::json* schema_member(Role role, std::string_view key) const;
    /// The values a schema allows when they form a closed set of strings ("enum"), else none.
    static std::vector<std::string> closed_set(const nlohmann::json& schema);

    /// Markdown for a class (its catalog section) and for one of its fields.
    static std::string class_markdown(const CatalogEntry& entry);
    static std::string field_markdown(const CatalogEntry& entry, const CatalogField& field);
    /// One line: the field's shape, range, whether it is required, and its reset value.
    static std::string field_detail(const CatalogField& field);

private:
    const nlohmann::json* resolve(const nlohmann::json* schema) const;
    std::vector<CatalogEntry> entries_;
    std::map<std::string, std::size_t, std::less<>> by_name_;
    std::vector<CatalogEnum> enums_;
    nlohmann::json schema_;
};

}  // namespace korvex::lsp
