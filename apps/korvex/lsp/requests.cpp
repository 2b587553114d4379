#include "requests.h"

#include "document_store.h"

namespace korvex::lsp {

struct Requests::Features {};

Requests::Requests(const Registry&) : features_(std::make_unique<Features>()) {}
Requests::~Requests() = default;

nlohmann::json Requests::capabilities() const { return nlohmann::json::object(); }

std::optional<RequestReply> Requests::answer(DocumentStore&, const std::string&, const nlohmann::json&) {
    return std::nullopt;
}

}  // namespace korvex::lsp
