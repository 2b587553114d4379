#include "report_page.h"

#include "output_file.h"
#include "report_snapshot.h"

#include "korvex/host/core/base64.h"

namespace korvex::cli {

namespace assets {
extern const std::string_view report_html;
extern const std::string_view report_css;
extern const std::string_view report_js;
extern const std::string_view script_sha256_hex;
}  // namespace assets

namespace {

using Json = nlohmann::ordered_json;

/// Appends JSON text for the data script element: every '<' as \u003c, which JSON reads back as
/// '<', so that no text in the data can end the element or open a comment. '<' stands only inside
/// strings in JSON, where the escape is valid.
void append_escaped(std::string& out, std::string_view json) {
    std::size_t start = 0;
    for (std::size_t i = json.find('<'); i != std::string_view::npos; i = json.find('<', start)) {
        out.append(json.substr(start, i - start));
        out.append("\\u003c");
        start = i + 1;
    }
    out.append(json.substr(start));
}

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

/// The fields a scene has when its run recorded nothing.
constexpr std::string_view kNoRunData =
    R"("frames":null,"dt":null,"machines":[],"machines_omitted":0,"log":[],"log_omitted":0,"snapshots":[])";

/// The Base64 SHA-256 of the page's script, as a Content-Security-Policy names it.
std::string script_hash() {
    std::string bytes;
    const std::string_view hex = assets::script_sha256_hex;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return base64_encode(bytes);
}

}  // namespace

bool is_report_data(const std::string& text) {
    // The run writes the object with dump(-1): no newline inside it, one after it.
    return text.size() > 3 && text.front() == '{' && text.ends_with("}\n") && text.find('\n') == text.size() - 1;
}

std::string report_page_scene(const Json& head, const std::string& data) {
    std::string text = dump(head);
    text.pop_back();  // the closing brace: the run's fields follow
    text += ',';
    std::string out;
    out.reserve(text.size() + data.size() + kNoRunData.size());
    append_escaped(out, text);
    // The run's own object without its braces.
    if (!data.empty()) append_escaped(out, std::string_view(data).substr(1, data.find_last_of('}') - 1));
    else out += kNoRunData;
    out += '}';
    return out;
}

bool write_report_page(std::FILE* out, std::string_view title, const Json& summary, const std::vector<std::string>& scenes) {
    // The page is put together in memory and written at once: a few megabytes in one write
    // rather than in stdio's small pieces.
    std::size_t size = assets::report_html.size() + assets::report_css.size() + assets::report_js.size() + 4096;
    for (const std::string& s : scenes) size += s.size() + 1;
    std::string page_text;
    page_text.reserve(size);
    const auto raw = [&](std::string_view text) { page_text.append(text); };
    const std::string_view page = assets::report_html;
    constexpr std::string_view kHash = "KORVEX-SCRIPT-HASH", kCss = "/*KORVEX-CSS*/", kData = "KORVEX-DATA",
                               kJs = "/*KORVEX-JS*/";
    const std::size_t hash = page.find(kHash), css = page.find(kCss), data = page.find(kData), js = page.find(kJs);
    std::size_t at = 0;
    if (hash != std::string_view::npos) {
        // Only the page's own script may run: not an inline handler, should markup ever reach
        // the page from its data.
        raw(page.substr(0, hash));
        raw(script_hash());
        at = hash + kHash.size();
    }
    if (css != std::string_view::npos) {
        raw(page.substr(at, css - at));
        raw(assets::report_css);
        at = css + kCss.size();
    }
    if (data != std::string_view::npos) {
        raw(page.substr(at, data - at));
        std::string head;
        append_escaped(head, R"({"format":1,"korvex":)" + dump(KORVEX_VERSION) + R"(,"title":)" + dump(std::string(title)) +
                                 R"(,"summary":)" + dump(summary) + R"(,"scenes":[)");
        raw(head);
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            if (i) raw(",");
            raw(scenes[i]);
        }
        raw("]}");
        at = data + kData.size();
    }
    if (js != std::string_view::npos) {
        raw(page.substr(at, js - at));
        raw(assets::report_js);
        at = js + kJs.size();
    }
    raw(page.substr(at));
    const bool ok = std::fwrite(page_text.data(), 1, page_text.size(), out) == page_text.size();
    return ok && std::fflush(out) == 0 && !std::ferror(out);
}

std::string write_report_file(const std::string& path, std::string_view title, const Json& summary,
                              const std::vector<std::string>& scenes) {
    const std::string where = path == "-" ? std::string("standard output") : path;
    OutputFile out;
    if (const std::string e = out.open(path); !e.empty()) return "cannot write the page to " + where + ": " + e;
    write_report_page(out.get(), title, summary, scenes);
    if (const std::string e = out.commit(); !e.empty()) return "the page was not written in full to " + where + ": " + e;
    return {};
}

}  // namespace korvex::cli
