#pragma once
// Hover in scene documents: a class's, a parameter's or a field's catalog entry; on a variable
// named in {"var": ...}, its declaration; on other keys, what the scene format says of them.

#include <nlohmann/json.hpp>

#include "scene_catalog.h"
#include "scene_context.h"
#include "text_document.h"

namespace korvex::lsp {

/// The Hover at the cursor of `ctx`, or null when there is nothing to say.
nlohmann::json hover(const CursorContext& ctx, const SceneCatalog& catalog, const TextDocument& doc,
                     PositionEncoding encoding);

}  // namespace korvex::lsp
