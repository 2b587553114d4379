#include "requests.h"

#include <algorithm>
#include <map>

#include "completion.h"
#include "document_store.h"
#include "formatting.h"
#include "hover.h"
#include "navigation.h"
#include "scene_catalog.h"
#include "scene_context.h"
#include "scene_diagnostics.h"

namespace korvex::lsp {

namespace {

using Json = nlohmann::json;

Position position_of(const Json& params) {
    const Json& p = params.at("position");
    return {p.at("line").get<std::size_t>(), p.at("character").get<std::size_t>()};
}

RequestReply ok(Json result) { return RequestReply{std::move(result), 0, {}}; }

/// One edit that replaces the whole text with its formatted form; none when it is formatted
/// already or is not valid JSON.
Json format_edits(const Analysis& analysis, const Json& params, PositionEncoding encoding) {
    FormatOptions options;
    if (params.contains("options") && params["options"].is_object()) {
        const Json& o = params["options"];
        options.tab_size = std::clamp<std::size_t>(o.value("tabSize", std::size_t{2}), 1, 16);
        options.insert_spaces = o.value("insertSpaces", true);
    }
    const std::string& text = analysis.text.text();
    const std::optional<std::string> formatted = format_json(text, options);
    if (!formatted || *formatted == text) return Json::array();
    return Json::array({{{"range", range_json(analysis.text, 0, text.size(), encoding)}, {"newText", *formatted}}});
}

}  // namespace

constexpr int kRequestFailed = -32803;

struct Requests::Features {
    explicit Features(const Registry& registry) : catalog(registry) {}
    SceneCatalog catalog;
    /// The index of the last reading asked about, kept while that reading is current.
    std::shared_ptr<const Analysis> indexed;
    std::unique_ptr<SceneIndex> index;

    const SceneIndex& index_of(const std::shared_ptr<const Analysis>& a) {
        if (indexed != a) {
            index = std::make_unique<SceneIndex>(a->tree, catalog);
            indexed = a;
        }
        return *index;
    }
};

Requests::Requests(const Registry& registry) : features_(std::make_unique<Features>(registry)) {}
Requests::~Requests() = default;

Json Requests::capabilities() const {
    return {{"completionProvider", {{"triggerCharacters", {"\"", "/"}}, {"resolveProvider", false}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"renameProvider", {{"prepareProvider", true}}},
            {"documentSymbolProvider", true},
            {"documentFormattingProvider", true}};
}

std::optional<RequestReply> Requests::answer(DocumentStore& store, const std::string& method, const Json& params) {
    const bool completion = method == "textDocument/completion";
    if (!completion && method != "textDocument/hover") return navigate(store, method, params);
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const DocumentStore::Entry* entry = store.find(uri);
    const Position position = position_of(params);
    Json empty = completion ? Json{{"isIncomplete", false}, {"items", Json::array()}} : Json(nullptr);
    if (!entry) return ok(std::move(empty));
    auto [latest, dirty] = store.latest(uri);
    if (!latest || !latest->scene) return ok(std::move(empty));
    const std::size_t offset = entry->doc.offset(position, store.encoding());
    const auto ctx = cursor_context(latest, dirty, entry->doc.text(), offset);
    if (completion) return ok(complete(*ctx, features_->catalog, entry->doc, store.encoding()));
    return ok(hover(*ctx, features_->catalog, entry->doc, store.encoding()));
}

std::optional<RequestReply> Requests::navigate(DocumentStore& store, const std::string& method, const Json& params) {
    static const std::map<std::string, Json, std::less<>> kEmpty = {
        {"textDocument/definition", nullptr},           {"textDocument/references", Json::array()},
        {"textDocument/prepareRename", nullptr},        {"textDocument/rename", nullptr},
        {"textDocument/documentSymbol", Json::array()}, {"textDocument/formatting", Json::array()}};
    const auto known = kEmpty.find(method);
    if (known == kEmpty.end()) return std::nullopt;
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto analysis = store.find(uri) ? store.current(uri) : nullptr;
    if (!analysis || !analysis->scene) return ok(known->second);
    const Navigation nav{*analysis, features_->index_of(analysis), uri, store.encoding()};
    if (method == "textDocument/documentSymbol") return ok(nav.symbols());
    if (method == "textDocument/formatting") return ok(format_edits(*analysis, params, store.encoding()));
    const std::size_t offset = analysis->text.offset(position_of(params), store.encoding());
    if (method == "textDocument/definition") return ok(nav.definition(offset));
    if (method == "textDocument/references") {
        const bool declaration = params.contains("context") && params["context"].value("includeDeclaration", false);
        return ok(nav.references(offset, declaration));
    }
    if (method == "textDocument/prepareRename") return ok(nav.prepare_rename(offset));
    std::string refused;
    Json edit = nav.rename(offset, params.at("newName").get<std::string>(), refused);
    if (!refused.empty()) return RequestReply{nullptr, kRequestFailed, refused};
    return ok(std::move(edit));
}

}  // namespace korvex::lsp
