#pragma once
// Completion in scene documents: class names, parameter and field names, enumeration members,
// variables of the kind a parameter needs, states, events, objects, buttons, and the keys of
// each part of the file.

#include <nlohmann/json.hpp>

#include "scene_catalog.h"
#include "scene_context.h"
#include "text_document.h"

namespace korvex::lsp {

/// The CompletionList at the cursor of `ctx`, with edits in `doc`'s positions.
nlohmann::json complete(const CursorContext& ctx, const SceneCatalog& catalog, const TextDocument& doc,
                        PositionEncoding encoding);

/// The class whose parameters or fields a step lies in (its nearest action or component), or nullptr.
const CatalogEntry* class_around(const Chain& chain, const SceneCatalog& catalog);
/// The catalog field of a parameter step (role param, param_element or param_object), or nullptr.
const CatalogField* field_of(const Chain& chain, const SceneCatalog& catalog);
/// Whether a variable may be bound to a parameter of `field` (to one of its list's elements when
/// `element`): the same kind, an array exactly when the parameter takes one, the same enumeration.
bool fits(const VariableDecl& variable, const CatalogField& field, bool element);

}  // namespace korvex::lsp
