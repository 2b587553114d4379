#include "korvex/spatial/vector3_format.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include "korvex/host/core/pcre2_library.h"

#include <cstdlib>
#include <locale.h>  // newlocale, strtof_l
#include <new>

#include "korvex/host/core/text.h"

namespace korvex {

namespace {

// Ties the match to the start of the text after optional white space. Nothing is added at the end,
// so text after the matched part is allowed, and an empty format matches anything.
constexpr std::u16string_view kPrefix = u"^\\s*";
constexpr std::size_t kQuoteUnits = 60;

/// A run of the built expression and where it came from in the format: copied text maps offset
/// by offset, a placeholder's expansion (and the prefix) maps to where the placeholder starts.
struct Segment {
    std::size_t expression_start;
    std::size_t format_start;
    bool copied;
};

/// One left-to-right pass. It gives what replacing every "[x]", then every "[y]", then every "[z]"
/// gives: an expansion starts with "(" and ends with ")" and holds no placeholder, so no pass can
/// create or break a placeholder that a later pass would see.
std::u16string build(std::u16string_view format, std::vector<Segment>* segments) {
    std::u16string out(kPrefix);
    // The prefix takes four units, so the first copied run starts at expression offset 4 and
    // format offset 0.
    if (segments) segments->push_back({0, 0, false});
    if (segments) segments->push_back({out.size(), 0, true});
    std::size_t copied_from = 0;
    // The sum on the left keeps the three reads below in range and avoids the wrap that size() - 2
    // would give for a format shorter than two units.
    for (std::size_t i = 0; i + 2 < format.size(); ++i) {
        const char16_t name = format[i + 1];
        if (format[i] != u'[' || format[i + 2] != u']' || (name != u'x' && name != u'y' && name != u'z')) continue;
        out.append(format.substr(copied_from, i - copied_from));
        if (segments) segments->push_back({out.size(), i, false});
        out.append(u"(?<").append(1, name).append(u">").append(Vector3Format::kNumber).append(u")");
        // Together with the loop's own step this passes the whole placeholder, and copied_from
        // lands on the unit after its closing bracket.
        i += 2;
        copied_from = i + 1;
        if (segments) segments->push_back({out.size(), copied_from, true});
    }
    out.append(format.substr(copied_from));
    return out;
}

// The last segment that starts at or before the offset wins; build appends them in rising order.
// For "[x],(" the comma maps to 3 and the parenthesis to 4, while an offset inside the expansion
// of "[x]" maps to 0. A placeholder at the very start shares offset 4 with an empty copied run,
// and the later entry, the placeholder, is taken.
std::size_t format_offset(const std::vector<Segment>& segments, std::size_t expression_offset) {
    const Segment* hit = &segments.front();
    for (const Segment& s : segments)
        if (s.expression_start <= expression_offset) hit = &s;
    return hit->copied ? hit->format_start + (expression_offset - hit->expression_start) : hit->format_start;
}

// Keeps an error line short: a text of 61 units is cut to 60 and followed by its full length.
std::string quoted(std::u16string_view text) {
    if (text.size() <= kQuoteUnits) return "\"" + utf16_to_utf8(text) + "\"";
    return "\"" + utf16_to_utf8(text.substr(0, kQuoteUnits)) + "…\" (" + std::to_string(text.size()) + " code units)";
}

std::string pcre2_message(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, 256) < 0) return "PCRE2 error " + std::to_string(code);
    return utf16_to_utf8(reinterpret_cast<const char16_t*>(buffer));
}

struct MatchContextDeleter {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};

/// The limits of every match; read-only while matching.
pcre2_match_context* match_limits() {
    // Built on the first call and shared by every later match; the initialization of a local
    // static runs once even with several threads.
    static const std::unique_ptr<pcre2_match_context, MatchContextDeleter> context = [] {
        pcre2_match_context* c = pcre2_match_context_create(nullptr);
        if (!c) throw std::bad_alloc();
        // With these limits a format that backtracks heavily ends in a negative match code, which
        // parse turns into an error, instead of running on.
        pcre2_set_match_limit(c, Vector3Format::kMatchLimit);
        pcre2_set_depth_limit(c, Vector3Format::kDepthLimit);
        pcre2_set_heap_limit(c, Vector3Format::kHeapLimitKiB);
        return std::unique_ptr<pcre2_match_context, MatchContextDeleter>(c);
    }();
    return context.get();
}

// Deliberately ASCII only. PCRE2_UCP lets classes such as \d match digits of other scripts, and a
// capture holding those has to be refused before the narrowing to char below.
bool ascii_space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool digit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Checks the whole text against a decimal grammar before converting it, so forms that strtof alone
// would take, such as "inf" or "0x10", are refused. " -1.5e3 " gives -1500, and "5." and ".5" are
// accepted. On false, out is left as it was.
bool parse_vector_component(std::u16string_view text, float& out) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && ascii_space(text[begin])) ++begin;
    while (end > begin && ascii_space(text[end - 1])) --end;
    std::size_t i = begin;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) ++i;
    std::size_t digits = 0;
    for (; i < end && digit(text[i]); ++i) ++digits;
    if (i < end && text[i] == u'.')
        for (++i; i < end && digit(text[i]); ++i) ++digits;
    // Digits on both sides of the point are counted together, so only a text with none at all,
    // such as "." or "-", fails here.
    if (digits == 0) return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) ++i;
        std::size_t exponent_digits = 0;
        for (; i < end && digit(text[i]); ++i) ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    if (i != end) return false;

    // Checked above to be plain ASCII; strtof_l in the C locale rounds correctly and gives
    // ±HUGE_VALF on overflow, whatever the process locale's decimal separator.
    static const locale_t c_locale = [] {
        const locale_t l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (!l) throw std::bad_alloc();
        return l;
    }();
    // Holds up to 127 characters and the closing zero; longer texts go to the string, whose own
    // terminator position takes the zero.
    char small[128];
    std::string large;
    char* chars = small;
    const std::size_t n = end - begin;
    if (n >= sizeof small) {
        large.resize(n);
        chars = large.data();
    }
    for (std::size_t k = 0; k < n; ++k) chars[k] = static_cast<char>(text[begin + k]);
    chars[n] = '\0';
    out = strtof_l(chars, nullptr, c_locale);
    return true;
}

// Owns the two PCRE2 objects, and its destructor also copes with a half-built one, since both free
// functions accept null.
struct Vector3Format::Compiled {
    pcre2_code* code = nullptr;
    // Written by every parse, although parse is const, so one Vector3Format must not parse on two
    // threads at the same time.
    pcre2_match_data* match = nullptr;
    /// Group numbers named "x", "y" and "z", in the expression's order (several with duplicate names).
    std::vector<std::uint32_t> groups[3];
    // Kept for the error messages of parse.
    std::u16string format;

    ~Compiled() {
        pcre2_match_data_free(match);
        pcre2_code_free(code);
    }
};

Vector3Format::Vector3Format(std::u16string_view format) {
    std::vector<Segment> segments;
    const std::u16string pattern = build(format, &segments);
    auto compiled = std::make_unique<Compiled>();
    compiled->format = std::u16string(format);
    int code = 0;
    PCRE2_SIZE offset = 0;
    // No UTF mode: code units are characters, as in the text values, and (*UTF) is refused.
    const std::uint32_t options = PCRE2_DUPNAMES | PCRE2_UCP | PCRE2_ALT_BSUX | PCRE2_NEVER_UTF;
    // PCRE2_DUPNAMES is what allows a placeholder to appear more than once, as in "[x] or [x]";
    // without it the second group of that name would be a compile error.
    compiled->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code, &offset, nullptr);
    if (!compiled->code) {
        if (code == PCRE2_ERROR_NOMEMORY) throw std::bad_alloc();
        error_ = "format " + quoted(format) + " is not a valid expression (" + pcre2_message(code) + " at offset " +
                 std::to_string(format_offset(segments, offset)) + " of the format); the vector is (0, 0, 0)";
        return;
    }
    // Sized from the pattern, so there is an offset pair for each group and a successful match
    // does not return 0 for lack of room.
    compiled->match = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    if (!compiled->match) throw std::bad_alloc();
    // Two units each: the letter and the zero that ends the name for the scan.
    static constexpr char16_t kNames[3][2] = {u"x", u"y", u"z"};
    for (int g = 0; g < 3; ++g) {
        PCRE2_SPTR first = nullptr;
        PCRE2_SPTR last = nullptr;
        const int entry_size =
            pcre2_substring_nametable_scan(compiled->code, reinterpret_cast<PCRE2_SPTR>(kNames[g]), &first, &last);
        if (entry_size <= 0) continue;  // no such group
        // Entries of one name lie next to each other in the table, entry_size units apart, and in
        // the 16-bit library the first unit of an entry is the group number.
        for (PCRE2_SPTR e = first; e <= last; e += entry_size) compiled->groups[g].push_back(e[0]);
    }
    // Assigned last, so a non-null compiled_ means that the code, the match data and the groups
    // are all in place.
    compiled_ = std::move(compiled);
}

// The move operations and the destructor are defined here because destroying a Compiled needs its
// full definition.
Vector3Format::Vector3Format(Vector3Format&&) noexcept = default;
Vector3Format& Vector3Format::operator=(Vector3Format&&) noexcept = default;
Vector3Format::~Vector3Format() = default;

std::u16string Vector3Format::expression(std::u16string_view format) { return build(format, nullptr); }

Vector3Format::Result Vector3Format::parse(std::u16string_view source) const {
    Result result;
    if (!compiled_) {
        result.error = error_;
        return result;
    }
    static constexpr char16_t kEmpty[] = u"";
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(source.empty() ? kEmpty : source.data());
    const int rc = pcre2_match(compiled_->code, subject, source.size(), 0, 0, compiled_->match, match_limits());
    if (rc == PCRE2_ERROR_NOMATCH) return result;
    if (rc < 0) {
        if (rc == PCRE2_ERROR_NOMEMORY) throw std::bad_alloc();
        result.error = "matching against format " + quoted(compiled_->format) + " failed (" + pcre2_message(rc) +
                       "); the vector is (0, 0, 0)";
        return result;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(compiled_->match);
    float* components[3] = {&result.value.x, &result.value.y, &result.value.z};
    for (int g = 0; g < 3; ++g) {
        // With duplicate names, the last group of the name that took part in the match counts.
        std::u16string_view captured;
        for (std::uint32_t n : compiled_->groups[g]) {
            if (static_cast<int>(n) >= rc || ov[2 * n] == PCRE2_UNSET || ov[2 * n + 1] < ov[2 * n]) continue;
            captured = source.substr(ov[2 * n], ov[2 * n + 1] - ov[2 * n]);
        }
        if (captured.empty()) continue;
        if (!parse_vector_component(captured, *components[g])) {
            *components[g] = 0.0f;
            if (!result.error.empty()) result.error += "; ";
            const char name = "xyz"[g];
            result.error += std::string("group \"") + name + "\" of format " + quoted(compiled_->format) + " captured " +
                            quoted(captured) + ", which is not a number; " + name + " is 0";
        }
    }
    return result;
}

}  // namespace korvex
