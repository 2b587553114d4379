// The scene document's two parsers agree: the fast one and the located one accept the same texts,
// and a text both accept reads as the same values (members sorted, the last of duplicate keys).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "korvex/host/scene_file/json_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korvex::Diagnostics errors;
    korvex::scene_file::JsonDocument doc;
    const bool parsed = doc.parse(text, "fuzz.json", errors);
    // The reference takes a NUL byte as the end of the text; JSON allows none, and the document
    // refuses one.
    const nlohmann::json reference = text.find('\0') == std::string_view::npos
                                         ? nlohmann::json::parse(text, nullptr, false)
                                         : nlohmann::json(nlohmann::json::value_t::discarded);
    if (parsed == reference.is_discarded()) {
        std::fprintf(stderr, "the document %s what the located parser %s\n", parsed ? "accepts" : "refuses",
                     parsed ? "refuses" : "accepts");
        std::abort();
    }
    if (parsed && doc.root().dump() != reference.dump()) {
        std::fprintf(stderr, "the document reads other values than the located parser\n");
        std::abort();
    }
    if (!parsed && errors.size() != 1) std::abort();
    return 0;
}
