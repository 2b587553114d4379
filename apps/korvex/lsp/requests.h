#pragma once
// The requests that scene features answer (completion, hover, navigation, rename, outline), on
// the documents of the store.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace korvex {
class Registry;
}

namespace korvex::lsp {

class DocumentStore;

struct RequestReply {
    nlohmann::json result;
    /// Non-zero: the request is refused with this error instead.
    int error_code = 0;
    std::string error_message;
};

class Requests {
public:
    explicit Requests(const Registry& registry);
    ~Requests();
    /// The capabilities these requests add to the server's.
    nlohmann::json capabilities() const;
    /// The answer to `method`, or nothing for a method these requests do not know.
    std::optional<RequestReply> answer(DocumentStore& store, const std::string& method, const nlohmann::json& params);

private:
    std::optional<RequestReply> navigate(DocumentStore& store, const std::string& method, const nlohmann::json& params);
    struct Features;
    std::unique_ptr<Features> features_;
};

}  // namespace korvex::lsp
