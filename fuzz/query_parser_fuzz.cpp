// The search request's query parser, percent-encoder and signing-map build on arbitrary text. The
// first byte picks how the rest becomes text: decoded as UTF-8, or taken as raw UTF-16 code units
// (unpaired surrogates included). A duplicate name must be an error, never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>

#include "korvex/data_web/oauth_signature.h"
#include "korvex/data_web/query_groups.h"
#include "korvex/host/core/text.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Accepts letters, digits, "-", ".", "_", "~" and complete escapes with uppercase hex digits:
// "%2F" passes, while "%2f" and "%2" fail. An empty string passes.
bool encoded_form(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) continue;
        if (c != '%' || s.size() - i < 3) return false;
        for (int k = 1; k <= 2; ++k) {
            const char h = s[i + static_cast<std::size_t>(k)];
            if (!((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F'))) return false;
        }
        // Skips the two digits just checked; the loop's own increment steps over the "%".
        i += 2;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::u16string text;
    if (data[0] & 1) {
        // Pairs are read low byte first, and a last byte without a partner is dropped: with size
        // 4, bytes 1 and 2 form one unit and byte 3 is ignored.
        for (std::size_t i = 1; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | (static_cast<unsigned>(data[i + 1]) << 8)));
    } else {
        text = korvex::utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    }

    // Groups lie inside the text, in order, without overlap, and hold no "=".
    const auto groups = korvex::find_query_groups(text);
    const char16_t* previous_end = text.data();
    std::set<std::string> names;
    bool duplicate = false;
    for (const auto& g : groups) {
        check(!g.name.empty() && !g.value.empty());
        check(g.name.find(u'=') == std::u16string_view::npos && g.value.find(u'=') == std::u16string_view::npos);
        // The strict comparison comes first, so reading the unit before the name stays inside the
        // text and past the previous group.
        check(g.name.data() > previous_end && g.name.data()[-1] == u'(');
        // A value that ran to the end of the text would read the string's terminator here and
        // fail. For "(a=b)" the name is at 1, the value at 3, and previous_end becomes 5, the
        // text's size.
        check(g.value.data() == g.name.data() + g.name.size() + 1 && g.value.data()[g.value.size()] == u')');
        previous_end = g.value.data() + g.value.size() + 1;
        check(previous_end <= text.data() + text.size());
        const std::string encoded = korvex::percent_encode(korvex::utf16_to_utf8(g.name));
        check(encoded_form(encoded));
        // The insertion stands left of the "||" so that it still runs once a duplicate has been
        // found.
        duplicate = !names.insert(encoded).second || duplicate;
    }

    korvex::OAuthParams query;
    try {
        query = korvex::build_query_map(text);
        // A failed check aborts rather than throws, so the handler below cannot swallow it.
        check(!duplicate && query.size() == groups.size());
    } catch (const std::invalid_argument&) {
        check(duplicate);
        return 0;
    }
    for (const auto& [name, value] : query) check(encoded_form(name) && encoded_form(value));

    const korvex::OAuthHeaderValues values{"key", "nonce", "", "1700000000", "token"};
    try {
        const korvex::OAuthParams signing = korvex::signing_params(query, values);
        const std::string base = korvex::signature_base_string("https://example.invalid/1.1/search", signing);
        // The joined parameters are encoded a second time, so a "%20" inside them appears as
        // "%2520" in the base string.
        check(base == "GET&" + korvex::percent_encode("https://example.invalid/1.1/search") + "&" +
                          korvex::percent_encode(korvex::join_params(signing)));
        // SHA-1 gives 20 bytes, which Base64 with padding turns into 28 characters.
        check(korvex::hmac_sha1_base64("a&b", base).size() == 28);
    } catch (const std::invalid_argument&) {
        // Only a query name that is an OAuth name collides.
        check(query.count("oauth_version") || query.count("oauth_consumer_key") || query.count("oauth_nonce") ||
              query.count("oauth_signature_method") || query.count("oauth_timestamp") || query.count("oauth_token"));
    }
    return 0;
}
