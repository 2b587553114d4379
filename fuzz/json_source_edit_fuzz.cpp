// Feeds arbitrary text to the in-place JSON editor: whatever JSON it accepts, replacing every value
// and adding a member to every object must give JSON that parses to the expected document.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvex/host/scene_file/json_source_edit.h"

namespace {

using json = nlohmann::json;

void collect(const json& value, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
    out.push_back(at);
    if (value.is_object())
        for (auto it = value.begin(); it != value.end(); ++it) collect(it.value(), at / it.key(), out);
    else if (value.is_array())
        for (std::size_t i = 0; i < value.size(); ++i) collect(value[i], at / i, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<korvex::JsonSourceEdit> edit;
    try {
        edit.emplace(text);
    } catch (const json::exception&) {
        return 0;  // not JSON: refused before anything else
    }
    json expected = edit->document();
    std::vector<json::json_pointer> pointers;
    collect(expected, json::json_pointer(), pointers);
    // Edit the deepest values only, so that no edit lies inside another; add a new member to every
    // object.
    std::size_t n = 0;
    for (const auto& p : pointers) {
        const json& v = expected[p];
        if (!v.is_object() && !v.is_array() && !p.empty()) {
            edit->set(p, json(n));
            expected[p] = n++;
        } else if (v.is_object()) {
            // A key the object does not have yet (the text may hold one of the same form).
            std::string key = "added~/" + std::to_string(n);
            while (v.contains(key)) key += '+';
            const auto added = p / key;
            edit->set(added, json::array({n}));
            expected[added] = json::array({n});
            ++n;
        }
    }
    const std::string result = edit->result();
    if (json::parse(result) != expected) std::abort();
    return 0;
}
