#include "korvex/host/scene_file/scene_loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "korvex/host/core/mapped_file_guard.h"
#include "korvex/host/scene_file/json_document.h"
#include "korvex/host/scene_file/load_context.h"
#include "korvex/host/scene_file/value_lines.h"
#include "korvex/host/services/memory_budget.h"
#include "korvex/host/services/memory_statistics.h"
#include "korvex/host/world.h"

namespace korvex {

namespace {

std::string system_message(int error) { return std::error_code(error, std::generic_category()).message(); }

/// The message for a scene past its memory limit.
std::string more_than_limit(std::uint64_t limit) {
    return "larger than the " + describe_bytes(limit) + " (" + std::to_string(limit) + " bytes) of memory a scene may take";
}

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
        error("/format",
              "expected \"korvex-scene\", got " + (format->is_string() ? quote_outside(format->string()) : got(*format)));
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
    const bool one = version->is_number_unsigned() ? version->get<std::uint64_t>() == 1 : version->get<std::int64_t>() == 1;
    if (!one) {
        error("/version", "unsupported scene format version " + version->dump() + "; this loader reads version 1");
        return;
    }
    check_keys(doc, "",
               {"$schema", "format", "version", "description", "settings", "materials", "meshes", "objects", "input",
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

/// A document's source text, for the lines of messages: the caller's text, text read from a
/// pipe or device, or a regular file mapped into memory (read in place, and readable again for
/// lines without reading the file again; its pages are handed back once it is parsed).
class SourceText {
public:
    SourceText() = default;
    /// Text that the caller keeps.
    explicit SourceText(std::string_view text) : text_(text) {}
    explicit SourceText(std::string&& text) : kept_(std::move(text)), text_(kept_) {}
    SourceText(const SourceText&) = delete;
    SourceText& operator=(const SourceText&) = delete;
    ~SourceText() { unmap(); }

    /// Maps the regular file open as `fd`, of `size` bytes, with JsonDocument::kParsePadding
    /// readable bytes past its end, guarded against the file being cut short meanwhile; false when
    /// it cannot be mapped and guarded, and the file is to be read instead.
    bool map(int fd, std::size_t size) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        map_size_ = (size + JsonDocument::kParsePadding + page - 1) / page * page;
        // Zero pages for the whole length first, so that the padding past the file's last page is
        // readable; the file goes over their start.
        void* area = ::mmap(nullptr, map_size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED) return false;
        map_ = area;
        if (size && ::mmap(area, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0) == MAP_FAILED) {
            unmap();
            return false;
        }
        guard_.emplace(area, map_size_);
        if (!guard_->active()) {
            unmap();
            return false;
        }
        text_ = std::string_view(static_cast<const char*>(area), size);
        return true;
    }
    /// Whether the mapped file was cut short by another program while it was mapped: the pages it
    /// lost read as zeros.
    bool cut() const { return guard_ && guard_->cut(); }
    std::string_view get() const { return text_; }
    /// Whether the text can be parsed where it is.
    bool padded() const { return map_ || kept_.capacity() - kept_.size() >= JsonDocument::kParsePadding; }
    /// The pages of a mapped text are handed back: they are read from the file again when a line is wanted.
    void release() {
        if (map_) ::madvise(map_, map_size_, MADV_DONTNEED);
    }
    /// Bytes the text keeps taking once it is parsed: none for a mapped file, whose pages are the
    /// system's file cache and handed back.
    std::size_t kept_bytes() const { return map_ ? 0 : text_.size(); }

private:
    void unmap() {
        guard_.reset();
        if (map_) ::munmap(map_, map_size_);
        map_ = nullptr;
    }
    std::string kept_;
    std::string_view text_;
    void* map_ = nullptr;
    std::size_t map_size_ = 0;
    std::optional<MappedFileGuard> guard_;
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

namespace {

/// Reads `file` whole, or with `map_into` maps a regular file there instead (and gives an empty
/// text back); nothing, with one error in `errors`, when it cannot be read or is larger than `limit`.
std::optional<std::string> read_source(const std::filesystem::path& file, Diagnostics& errors, std::uint64_t limit,
                                       SourceText* map_into) {
    const std::string label = file.string();
    const auto fail = [&](std::string message) {
        errors.push_back(Diagnostic{label, "", 0, 0, std::move(message)});
        return std::nullopt;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? fail("file not found") : fail("cannot open file: " + system_message(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // What was opened is looked at, not the path again.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail("cannot read file: " + system_message(errno));
    if (S_ISDIR(st.st_mode)) return fail("is a directory, not a scene file");
    // A device (/dev/zero, /dev/urandom) holds no scene and may never end; a terminal is read as a
    // pipe is, until its end.
    if ((S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) && !::isatty(fd)) return fail("is a device, not a scene file");
    const std::size_t most = static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX / 2));
    const auto read_some = [fd](char* into, std::size_t size) {
        ssize_t n;
        while ((n = ::read(fd, into, size)) < 0 && errno == EINTR) {}
        return n;
    };
    std::string text;
    if (S_ISREG(st.st_mode)) {
        // A regular file is refused before any reading when its text alone is past the limit.
        if (static_cast<std::uint64_t>(st.st_size) > most) return fail(more_than_limit(limit));
        const auto size = static_cast<std::size_t>(st.st_size);
        // Read instead when the system refuses the mapping.
        if (map_into && map_into->map(fd, size)) return text;
        // Read at its size in place (then checked for an end, in case it grew meanwhile), with
        // room for the parser to read past the end, so that it parses the text in place.
        text.reserve(size + JsonDocument::kParsePadding);
        text.resize(size);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = read_some(text.data() + got, text.size() - got);
            if (n < 0) return fail("cannot read file: " + system_message(errno));
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    // The rest (or all of a pipe, which may never end) is read until the limit is passed, in
    // memory that grows by doubling but never past the limit: a stream of the limit's size takes
    // the limit's memory, not twice it.
    char buffer[65536];
    for (;;) {
        const ssize_t n = read_some(buffer, sizeof buffer);
        if (n < 0) return fail("cannot read file: " + system_message(errno));
        if (n == 0) break;
        const std::size_t size = text.size() + static_cast<std::size_t>(n);
        if (size > most) return fail(more_than_limit(limit));
        if (size > text.capacity()) text.reserve(std::min(std::max(2 * text.capacity(), size), most));
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

std::optional<std::string> read_scene_file(const std::filesystem::path& file, Diagnostics& errors, std::uint64_t limit) {
    return read_source(file, errors, limit, nullptr);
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
void load_document(JsonDocument& doc, SourceText& text, const std::string& label, World& world, LoadOptions options,
                   LoadResult& result) {
    Scene& scene = world.scene();
    const bool was_loading = scene.loading();
    // One pass into the world itself, expectations checked against the objects it creates; on any
    // error it is undone, so the world keeps only a file without errors.
    if (!was_loading) scene.begin_loading();
    build(doc.root(), label, world, result.errors, &result.warnings, result.test);
    // The document goes before the text is scanned for lines, so that a large scene does not hold
    // both with all its objects.
    doc.clear();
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

/// Reads (or maps) and parses a scene file, refused when its document (and a text read from a
/// pipe, which stays in memory) take more than `limit`. The text stays for the lines of messages.
bool parse_file(const std::filesystem::path& file, const std::string& label, JsonDocument& doc,
                std::optional<SourceText>& text, Diagnostics& errors, std::uint64_t limit) {
    text.emplace();
    auto read = read_source(file, errors, limit, &*text);
    if (!read) return false;
    if (text->get().data() == nullptr) {
        text.reset();
        text.emplace(std::move(*read));
    }
    const std::size_t errors_before = errors.size();
    const bool parsed = doc.parse(text->get(), label, errors, text->padded());
    text->release();
    if (text->cut()) {
        // What the parser made of the zeros says nothing of the file.
        errors.resize(errors_before);
        errors.push_back(Diagnostic{label, "", 0, 0,
                                    "was cut short by another program while it was read; write a new scene beside "
                                    "it and rename it over instead"});
        return false;
    }
    if (parsed && text->kept_bytes() + doc.bytes() > limit) {
        errors.push_back(Diagnostic{
            label, "", 0, 0,
            more_than_limit(limit) + ": its parsed document takes " + describe_bytes(text->kept_bytes() + doc.bytes())});
        return false;
    }
    return parsed;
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
    if (parse_file(file, label, doc, text, result.errors, world.settings().max_memory))
        load_document(doc, *text, label, world, options, result);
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
    if (!parse_file(file, label, doc, text, errors, MemoryBudget::kDefaultLimit)) return errors;
    errors = check(doc.root(), label, registry, warnings, options.keep_scratch_world);
    doc.clear();
    add_lines(*text, errors);
    if (warnings) add_lines(*text, *warnings);
    return errors;
}

}  // namespace korvex
