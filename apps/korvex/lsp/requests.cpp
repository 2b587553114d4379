#include "requests.h"

#include "completion.h"
#include "document_store.h"
#include "hover.h"
#include "scene_catalog.h"
#include "scene_context.h"

namespace korvex::lsp {

namespace {

using Json = nlohmann::json;

Position position_of(const Json& params) {
    const Json& p = params.at("position");
    return {p.at("line").get<std::size_t>(), p.at("character").get<std::size_t>()};
}

RequestReply ok(Json result) { return RequestReply{std::move(result), 0, {}}; }

}  // namespace

struct Requests::Features {
    explicit Features(const Registry& registry) : catalog(registry) {}
    SceneCatalog catalog;
};

Requests::Requests(const Registry& registry) : features_(std::make_unique<Features>(registry)) {}
Requests::~Requests() = default;

Json Requests::capabilities() const {
    return {{"completionProvider", {{"triggerCharacters", {"\"", "/"}}, {"resolveProvider", false}}},
            {"hoverProvider", true}};
}

std::optional<RequestReply> Requests::answer(DocumentStore& store, const std::string& method, const Json& params) {
    const bool completion = method == "textDocument/completion";
    if (!completion && method != "textDocument/hover") return std::nullopt;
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

}  // namespace korvex::lsp
