#include "korvex/host/core/name_suggestion.h"

#include <algorithm>
#include <cctype>

namespace korvex {

namespace {

// Names longer than this are not typos of a declared name; skipping them keeps the quadratic
// distance away from hostile input.
constexpr std::size_t kMaxComparedLength = 128;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::size_t common_prefix(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    // Three rows: the one before the previous is needed for transpositions.
    std::vector<std::size_t> prev2(m + 1), prev(m + 1), cur(m + 1);
    for (std::size_t j = 0; j <= m; ++j) prev[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t d = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d = std::min(d, prev2[j - 2] + 1);
            cur[j] = d;
        }
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    return prev[m];
}

std::optional<std::string> nearest_name(std::string_view unknown, const std::vector<std::string_view>& known) {
    if (unknown.empty() || unknown.size() > kMaxComparedLength) return std::nullopt;
    const std::string u = lower(unknown);
    std::optional<std::string_view> best;
    std::size_t best_distance = 0;
    std::size_t best_prefix = 0;
    for (std::string_view name : known) {
        if (name == unknown || name.empty() || name.size() > kMaxComparedLength) continue;
        const std::string k = lower(name);
        const std::size_t longer = std::max(u.size(), k.size());
        const std::size_t shorter = std::min(u.size(), k.size());
        const std::size_t prefix = common_prefix(u, k);
        // A long shared prefix catches truncated or extended names ("SetIntt" for "SetIntValue").
        const bool prefix_match = prefix >= 4 && prefix * 4 >= u.size() * 3;
        const std::size_t limit = (longer + 1) / 3;  // one-letter names get no suggestion
        if (!prefix_match && longer - shorter > limit) continue;
        const std::size_t d = edit_distance(u, k);
        if (d > limit && !prefix_match) continue;
        if (!best || d < best_distance || (d == best_distance && prefix > best_prefix)) {
            best = name;
            best_distance = d;
            best_prefix = prefix;
        }
    }
    if (!best) return std::nullopt;
    return std::string(*best);
}

std::string did_you_mean(std::string_view unknown, const std::vector<std::string_view>& known) {
    auto n = nearest_name(unknown, known);
    if (!n) return {};
    return "; did you mean \"" + *n + "\"?";
}

std::string did_you_mean_or_list(std::string_view unknown, const std::vector<std::string_view>& known) {
    std::string hint = did_you_mean(unknown, known);
    if (!hint.empty() || known.empty()) return hint;
    // A short list in full; a long one in part, so that a message stays a line or two.
    constexpr std::size_t kShown = 12;
    hint = "; expected one of ";
    for (std::size_t i = 0; i < known.size() && i < kShown; ++i) {
        if (i) hint += ", ";
        hint += known[i];
    }
    if (known.size() > kShown) hint += " and " + std::to_string(known.size() - kShown) + " more";
    return hint;
}

}  // namespace korvex
