#include "korvex/host/scene_file/scene_loader.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "korvex/host/scene_file/json_document.h"
#include "korvex/host/scene_file/load_context.h"
#include "korvex/host/scene_file/value_lines.h"
#include "korvex/host/world.h"

namespace korvex {

namespace {
constexpr std::size_t kMaxFileSize = std::size_t{1} << 30;
}  // namespace

namespace scene_file {

void LoadContext::load(const json& doc) {
    if (!doc.is_object()) {
        error("", "expected a scene: an object with \"format\": \"korvex-scene\" and \"version\": 1, got " + got(doc));
        return;
    }
    const json* format = member(doc, "format");
    if (!format) {
        error("", "missing \"format\": expected \"korvex-scene\"");
        return;
    }
    if (!format->is_string() || format->string() != kFormatName) {
        error("/format", "expected \"korvex-scene\", got " +
                             (format->is_string() ? quote_outside(format->string()) : got(*format)));
        return;
    }
    const json* version = member(doc, "version");
    if (!version) {
        error("", "missing \"version\": expected 1");
        return;
    }
    if (!version->is_number_integer()) {
        error("/version", "expected the format version 1 (an int), got " + got(*version));
        return;
    }
    const bool one = version->is_number_unsigned() ? version->get<std::uint64_t>() == 1
                                                   : version->get<std::int64_t>() == 1;
    if (!one) {
        error("/version", "unsupported scene format version " + version->dump() + "; this loader reads version 1");
        return;
    }
    check_keys(doc, "", {"$schema", "format", "version", "description", "settings", "materials", "meshes", "objects", "input",
                         "expect", "test"},
               "the scene");
    if (const json* d = member(doc, "description"); d && !d->is_string())
        error("/description", "expected a string, got " + got(*d));
    if (const json* d = member(doc, "$schema"); d && !d->is_string())
        error("/$schema", "expected the schema's location as a string, got " + got(*d));
    if (const json* s = member(doc, "settings")) load_settings(*s, "/settings");
    if (const json* list = array_member(doc, "", "materials", "materials"))
        for (std::size_t i = 0; i < list->size(); ++i) load_material((*list)[i], index_path("/materials", i));
    if (const json* list = array_member(doc, "", "meshes", "meshes"))
        for (std::size_t i = 0; i < list->size(); ++i) load_mesh((*list)[i], index_path("/meshes", i));
    if (const json* list = array_member(doc, "", "objects", "objects"))
        for (std::size_t i = 0; i < list->size(); ++i) load_object((*list)[i], index_path("/objects", i), nullptr, 1);
    resolve_objects();
    check_references();
    if (const json* list = array_member(doc, "", "input", "input entries")) load_input(*list, "/input");
    load_scene_test(doc);
    if (warnings_ && errors_.empty()) warn_machines();
}

namespace {

/// One walk over the document into `world`, whose scene is loading; every error goes into
/// `errors`, and the test settings and expectations into `test`. Without errors the world gets the
/// file's settings, materials and input cues; with any, the objects the walk created are destroyed
/// again and the world is left as it was.
void build(const json& doc, const std::string& label, World& world, Diagnostics& errors, Diagnostics* warnings,
           SceneTest& test) {
    LoadContext context(label, world, errors, warnings);
    try {
        context.load(doc);
    } catch (const std::exception& e) {
        // A failure outside the checks above (such as running out of memory) still ends as an error.
        errors.push_back(Diagnostic{label, "", 0, 0, std::string("internal error while loading: ") + e.what()});
    }
    test = std::move(context.test());
    if (errors.empty()) context.commit();
    else context.discard();
}

/// A document's source text, for the lines of messages. A regular file's text is let go once it
/// is parsed, and read again only when a message or an expectation needs a line; text that came
/// from the caller, a device or a pipe is kept.
class SourceText {
public:
    /// Text that the caller keeps.
    explicit SourceText(std::string_view text) : text_(text), have_(true) {}
    /// Text read from `file` (null: not to be read again), which a document may take and release.
    SourceText(std::string&& text, const std::filesystem::path* file)
        : kept_(std::move(text)), file_(file), size_(kept_.size()) {}

    /// The text itself, for a document to parse and perhaps release.
    std::string& kept() { return kept_; }
    /// The text; empty when the file, read again, is no longer the size that was parsed.
    std::string_view get() {
        if (have_) return text_;
        have_ = true;
        if (kept_.empty() && file_) {
            Diagnostics ignored;
            if (auto again = read_scene_file(*file_, ignored); again && again->size() == size_) kept_ = std::move(*again);
        }
        text_ = kept_;
        return text_;
    }

private:
    std::string_view text_;
    bool have_ = false;
    std::string kept_;
    const std::filesystem::path* file_ = nullptr;
    std::size_t size_ = 0;
};

/// The whole check, on a scratch world that is left empty again (or, with `keep_scratch`, left
/// standing until the process ends).
Diagnostics check(const json& doc, const std::string& label, const Registry& registry, Diagnostics* warnings,
                  bool keep_scratch = false) {
    Diagnostics errors;
    auto owned = std::make_unique<World>(registry);
    World& scratch = *owned;
    scratch.scene().begin_loading();
    SceneTest test;
    build(doc, label, scratch, errors, warnings, test);
    if (keep_scratch) {
        // Reachable from here until the process ends, and never destroyed.
        static auto* kept = new std::vector<World*>();
        kept->push_back(owned.release());
    }
    return errors;
}

}  // namespace

}  // namespace scene_file

using scene_file::build;
using scene_file::check;
using scene_file::json;
using scene_file::JsonDocument;
using scene_file::SourceText;

std::optional<std::string> read_scene_file(const std::filesystem::path& file, Diagnostics& errors) {
    const std::string label = file.string();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        errors.push_back(Diagnostic{label, "", 0, 0, "file not found"});
        return std::nullopt;
    }
    if (std::filesystem::is_directory(status)) {
        errors.push_back(Diagnostic{label, "", 0, 0, "is a directory, not a scene file"});
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(Diagnostic{label, "", 0, 0, "cannot open file: " + std::error_code(errno, std::generic_category()).message()});
        return std::nullopt;
    }
    const auto too_large = [&] {
        errors.push_back(Diagnostic{label, "", 0, 0,
                                    "larger than the " + std::to_string(kMaxFileSize >> 20) + " MiB (" +
                                        std::to_string(kMaxFileSize) + " bytes) a scene file may hold"});
    };
    std::string text;
    if (std::filesystem::is_regular_file(status)) {
        // A regular file is read at its size in one call (then checked for an end, in case it grew
        // meanwhile), and refused before any reading when it is too large.
        const auto size = std::filesystem::file_size(file, ec);
        if (!ec && size > kMaxFileSize) {
            too_large();
            return std::nullopt;
        }
        if (!ec) {
            // With room for the parser to read past the end, so that it parses the text in place.
            text.reserve(static_cast<std::size_t>(size) + JsonDocument::kParsePadding);
            text.resize(static_cast<std::size_t>(size));
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    // The rest (or all of a device or pipe, such as /dev/zero or /dev/stdin, which may never end)
    // is read up to the limit and one byte more.
    char buffer[65536];
    while (text.size() <= kMaxFileSize && in) {
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, kMaxFileSize + 1 - text.size())));
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        errors.push_back(Diagnostic{label, "", 0, 0, "cannot read file"});
        return std::nullopt;
    }
    if (text.size() > kMaxFileSize) {
        too_large();
        return std::nullopt;
    }
    return text;
}

namespace {

/// Lines for the diagnostics that have a path, from the source read again only when some need one.
void add_lines(SourceText& text, Diagnostics& diagnostics) {
    const bool wanted = std::any_of(diagnostics.begin(), diagnostics.end(),
                                    [](const Diagnostic& d) { return d.line == 0 && !d.path.empty(); });
    if (wanted) scene_file::add_lines(text.get(), diagnostics);
}

/// Builds a parsed document into `world`: all of it, or nothing with every error in `result`.
/// `text` is the document's source, for the lines of messages and expectations.
void load_document(const JsonDocument& doc, SourceText& text, const std::string& label, World& world,
                   LoadOptions options, LoadResult& result) {
    Scene& scene = world.scene();
    const bool was_loading = scene.loading();
    // One pass into the world itself, expectations checked against the objects it creates; on any
    // error it is undone, so the world keeps only a file without errors.
    if (!was_loading) scene.begin_loading();
    build(doc.root(), label, world, result.errors, &result.warnings, result.test);
    add_lines(text, result.errors);
    add_lines(text, result.warnings);
    if (!result.test.expectations.empty()) {
        std::vector<std::string_view> paths;
        paths.reserve(result.test.expectations.size());
        for (const Expectation& e : result.test.expectations) paths.push_back(e.path);
        const std::vector<int> lines = scene_file::value_lines(text.get(), paths);
        for (std::size_t i = 0; i < lines.size(); ++i) result.test.expectations[i].line = lines[i];
    }
    // After a failed load nothing of it is left to wake, and the scene is no longer loading.
    if (!was_loading && (options.awaken || !result.ok())) scene.finish_loading();
}

/// Reads and parses a scene file. A regular file's text goes to the document, which lets it go
/// once parsed (`text` reads it again when a line is wanted); any other file's is kept.
bool parse_file(const std::filesystem::path& file, const std::string& label, JsonDocument& doc,
                std::optional<SourceText>& text, Diagnostics& errors) {
    auto read = read_scene_file(file, errors);
    if (!read) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        text.emplace(std::move(*read), nullptr);
        return doc.parse(std::string_view(text->kept()), label, errors);
    }
    text.emplace(std::move(*read), &file);
    return doc.parse(std::move(text->kept()), label, errors);
}

}  // namespace

LoadResult load_scene_text(std::string_view text, std::string_view file_label, World& world, LoadOptions options) {
    LoadResult result;
    const std::string label(file_label);
    JsonDocument doc;
    SourceText source(text);
    if (doc.parse(text, label, result.errors)) load_document(doc, source, label, world, options, result);
    return result;
}

LoadResult load_scene_file(const std::filesystem::path& file, World& world, LoadOptions options) {
    LoadResult result;
    const std::string label = file.string();
    JsonDocument doc;
    std::optional<SourceText> text;
    if (parse_file(file, label, doc, text, result.errors)) load_document(doc, *text, label, world, options, result);
    return result;
}

Diagnostics validate_scene_text(std::string_view text, std::string_view file_label, const Registry& registry,
                                Diagnostics* warnings) {
    Diagnostics errors;
    const std::string label(file_label);
    JsonDocument doc;
    if (!doc.parse(text, label, errors)) return errors;
    SourceText source(text);
    errors = check(doc.root(), label, registry, warnings);
    add_lines(source, errors);
    if (warnings) add_lines(source, *warnings);
    return errors;
}

Diagnostics validate_scene_file(const std::filesystem::path& file, const Registry& registry, Diagnostics* warnings,
                                ValidateOptions options) {
    Diagnostics errors;
    const std::string label = file.string();
    JsonDocument doc;
    std::optional<SourceText> text;
    if (!parse_file(file, label, doc, text, errors)) return errors;
    errors = check(doc.root(), label, registry, warnings, options.keep_scratch_world);
    add_lines(*text, errors);
    if (warnings) add_lines(*text, *warnings);
    return errors;
}

}  // namespace korvex
