#pragma once
// Every place where a scene document declares or names a state, a variable, an event or an
// object, for go to definition, find references and rename. A state, a variable or an event
// belongs to its machine; the expectations name them through their object and machine.

#include <cstdint>
#include <string>
#include <vector>

#include "source_tree.h"

namespace korvex::lsp {

class SceneCatalog;

enum class EntityKind : std::uint8_t { state, variable, event, object };

struct Occurrence {
    EntityKind kind;
    /// The machine a state, variable or event belongs to; the object an object occurrence names.
    std::uint32_t scope;
    std::string name;
    /// The string that declares or names it.
    std::uint32_t node;
    bool declaration;
};

class SceneIndex {
public:
    SceneIndex(const SourceTree& tree, const SceneCatalog& catalog);

    /// The occurrence whose string is `node`, or nullptr.
    const Occurrence* at(std::uint32_t node) const;
    /// Every occurrence of the same state, variable, event or object, in file order.
    std::vector<const Occurrence*> same(const Occurrence& o) const;
    /// The declaration of an occurrence's entity, or nullptr (FINISHED, an undeclared name).
    const Occurrence* declaration(const Occurrence& o) const;
    const std::vector<Occurrence>& all() const { return occurrences_; }

private:
    std::vector<Occurrence> occurrences_;
};

const char* entity_name(EntityKind kind);

}  // namespace korvex::lsp
