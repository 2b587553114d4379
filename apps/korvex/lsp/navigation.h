#pragma once
// Go to definition, find references, rename and the outline of a scene document, over a reading
// of its current text.

#include <string>

#include <nlohmann/json.hpp>

#include "document_store.h"
#include "scene_index.h"

namespace korvex::lsp {

struct Navigation {
    const Analysis& analysis;
    const SceneIndex& index;
    const std::string& uri;
    PositionEncoding encoding;

    /// A Location, or null.
    nlohmann::json definition(std::size_t offset) const;
    /// Locations of every occurrence (the declaration only with `declaration`).
    nlohmann::json references(std::size_t offset, bool declaration) const;
    /// The range and name that a rename at `offset` would change, or null.
    nlohmann::json prepare_rename(std::size_t offset) const;
    /// The WorkspaceEdit of a rename; `refused` says why there is none.
    nlohmann::json rename(std::size_t offset, const std::string& name, std::string& refused) const;
    /// DocumentSymbols: objects (with their children), their machines, the machines' states.
    nlohmann::json symbols() const;

private:
    const Occurrence* at(std::size_t offset) const;
    nlohmann::json location(std::uint32_t node) const;
    nlohmann::json range(std::uint32_t node) const;
};

}  // namespace korvex::lsp
