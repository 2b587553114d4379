#include "korvex/data_web/query_groups.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include "korvex/host/core/pcre2_library.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "korvex/host/core/text.h"

namespace korvex {

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

/// Compiled once; PCRE2 code is read-only while matching, so sharing it is safe.
const pcre2_code& group_expression() {
    static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        static constexpr char16_t kPattern[] = u"\\(([^=]+)=([^=]+)\\)";
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* c =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
        if (!c) throw std::logic_error("query group expression does not compile");
        return std::unique_ptr<pcre2_code, CodeDeleter>(c);
    }();
    return *code;
}

}  // namespace

std::vector<QueryGroup> find_query_groups(std::u16string_view text) {
    const pcre2_code& code = group_expression();
    const std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(pcre2_match_data_create_from_pattern(&code, nullptr));
    if (!match) throw std::bad_alloc();
    // An empty view may have no data pointer; PCRE2 wants one.
    static constexpr char16_t kEmpty[] = u"";
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.empty() ? kEmpty : text.data());
    std::vector<QueryGroup> groups;
    PCRE2_SIZE start = 0;
    // For "(a=1)(b=2)" the first match spans 0 to 5, with the name at 1 to 2 and the value at 3 to
    // 4. The next search starts at 5 and finds the second group.
    while (start < text.size()) {
        const int rc = pcre2_match(&code, subject, text.size(), start, 0, match.get(), nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(rc, message, 256);
            throw std::runtime_error("query groups: matching failed: " +
                                     utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(message))));
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match.get());
        // The offsets count from the beginning of the subject, not from start, so they index text
        // directly.
        groups.push_back({text.substr(ov[2], ov[3] - ov[2]), text.substr(ov[4], ov[5] - ov[4])});
        start = ov[1];  // a match is never empty, so this always moves on
    }
    return groups;
}

OAuthParams build_query_map(std::u16string_view text) {
    OAuthParams params;
    for (const QueryGroup& g : find_query_groups(text)) {
        // Names are compared, and reported on a duplicate, in encoded form: "a b" appears in the
        // message as "a%20b".
        std::string name = percent_encode(utf16_to_utf8(g.name));
        if (!params.emplace(name, percent_encode(utf16_to_utf8(g.value))).second)
            throw std::invalid_argument("duplicate query parameter \"" + name + "\" (a name may occur once)");
    }
    return params;
}

}  // namespace korvex
