#include "korvex/host/core/log.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace korvex {

std::string_view to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "info";
}

void Log::add_sink(std::shared_ptr<LogSink> sink) { sinks_.push_back(std::move(sink)); }

// Compares addresses, so a sink added twice is removed entirely and an unknown one changes
// nothing.
void Log::remove_sink(const LogSink* sink) {
    std::erase_if(sinks_, [&](const auto& s) { return s.get() == sink; });
}

void Log::write(LogLevel level, std::string_view text) {
    // Counted before the check for sinks, so the totals also cover lines that nobody receives. The
    // level is the index, so its value must stay within counts_.
    ++counts_[static_cast<std::size_t>(level)];
    if (sinks_.empty()) return;
    const LogLine line{level, std::string(text)};
    for (const auto& sink : sinks_) sink->write(line);
}

bool CaptureSink::contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.text.find(fragment) != std::string::npos; });
}

namespace {

enum class TagKind { ColorOpen, ColorClose, BoldOpen, BoldClose };
// `length` is how many characters of the input the tag takes up; `rgb` is filled for ColorOpen
// only and is zero otherwise.
struct Tag {
    TagKind kind;
    std::size_t length;
    unsigned rgb[3];
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Recognises a tag at the start of `s`: <b>, </b>, </color>, <color=#RRGGBB> or <color=#RRGGBBAA>.
std::optional<Tag> match_tag(std::string_view s) {
    if (s.starts_with("<b>")) return Tag{TagKind::BoldOpen, 3, {}};
    if (s.starts_with("</b>")) return Tag{TagKind::BoldClose, 4, {}};
    if (s.starts_with("</color>")) return Tag{TagKind::ColorClose, 8, {}};
    if (!s.starts_with("<color=#")) return std::nullopt;
    std::size_t i = 8;
    std::size_t digits = 0;
    while (i < s.size() && hex_digit(s[i]) >= 0) ++i, ++digits;
    if (i >= s.size() || s[i] != '>' || (digits != 6 && digits != 8)) return std::nullopt;
    Tag t{TagKind::ColorOpen, i + 1, {}};
    for (int c = 0; c < 3; ++c) t.rgb[c] = static_cast<unsigned>(hex_digit(s[8 + 2 * c]) * 16 + hex_digit(s[9 + 2 * c]));
    return t;
}

// A '<' that starts no recognised tag is copied like any other character, so malformed tags stay
// visible in the result.
template <class OnTag>
std::string render(std::string_view text, OnTag&& on_tag) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (auto tag = match_tag(text.substr(i))) {
                on_tag(*tag, out);
                i += tag->length;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

}  // namespace

std::string strip_rich_text(std::string_view text) {
    return render(text, [](const Tag&, std::string&) {});
}

std::string rich_text_to_ansi(std::string_view text) {
    // Nesting is tracked so that closing an inner colour restores the outer one.
    std::vector<std::string> colours;
    int bold = 0;
    std::string out = render(text, [&](const Tag& tag, std::string& o) {
        switch (tag.kind) {
            case TagKind::ColorOpen: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "\x1b[38;2;%u;%u;%um", tag.rgb[0], tag.rgb[1], tag.rgb[2]);
                colours.emplace_back(buf);
                o += buf;
                break;
            }
            case TagKind::ColorClose:
                // With red outside and green inside, the first </color> pops green and emits red
                // again; the second empties the stack and emits the default foreground.
                if (!colours.empty()) colours.pop_back();
                o += colours.empty() ? std::string("\x1b[39m") : colours.back();
                break;
            case TagKind::BoldOpen:
                ++bold;
                o += "\x1b[1m";
                break;
            case TagKind::BoldClose:
                // Only the closing tag that brings the depth to 0 ends bold, and a stray </b> is
                // ignored, so the depth never goes negative.
                if (bold > 0 && --bold == 0) o += "\x1b[22m";
                break;
        }
    });
    // Tags left open would otherwise style whatever the terminal prints next.
    if (!colours.empty() || bold > 0) out += "\x1b[0m";
    return out;
}

}  // namespace korvex
