#pragma once
// The loader's errors and warnings for a document, as the protocol's diagnostics: each at the range
// of the value its JSON path names, with the loader's message, and the suggested name of a
// "did you mean" kept for the quick fix that applies it.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "korvex/host/core/diagnostic.h"

#include "source_tree.h"
#include "text_document.h"

namespace korvex {
class Registry;
}

namespace korvex::lsp {

/// What the loader says of a document's text; `label` names the document in its messages.
struct SceneCheck {
    Diagnostics errors;
    Diagnostics warnings;
};
SceneCheck check_scene(std::string_view text, std::string_view label, const Registry& registry);

/// The diagnostics array of textDocument/publishDiagnostics for a check of `text`, which `tree`
/// was read from.
nlohmann::json scene_diagnostics(const SceneCheck& check, const TextDocument& text, const SourceTree& tree,
                                 PositionEncoding encoding);

/// The name a "did you mean" message suggests, or "" when it suggests none.
std::string suggested_name(std::string_view message);

/// The quick fixes (CodeAction objects) for the diagnostics a client sends back with a
/// textDocument/codeAction request: the suggested name in place of the misspelt one.
nlohmann::json quick_fixes(const nlohmann::json& diagnostics, const std::string& uri);

/// Whether a document is a scene: a JSON object whose "format" is "korvex-scene".
bool is_scene(const SourceTree& tree);

nlohmann::json to_json(Position p);
nlohmann::json range_json(const TextDocument& text, std::size_t begin, std::size_t end, PositionEncoding encoding);

}  // namespace korvex::lsp
