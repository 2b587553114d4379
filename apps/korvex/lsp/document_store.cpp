#include "document_store.h"

#include <algorithm>

#include "scene_diagnostics.h"

namespace korvex::lsp {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string too_large(const std::string& uri, std::size_t size, std::size_t limit) {
    return uri + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
           " bytes the server keeps of a document";
}

}  // namespace

std::string uri_label(const std::string& uri) {
    constexpr std::string_view kFile = "file://";
    if (uri.rfind(kFile, 0) != 0) return uri;
    std::string out;
    for (std::size_t i = kFile.size(); i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && hex_digit(uri[i + 1]) >= 0 && hex_digit(uri[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(uri[i + 1]) * 16 + hex_digit(uri[i + 2]));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

Analysis analyse(std::shared_ptr<const std::string> text, int version, std::uint64_t generation) {
    Analysis a;
    a.version = version;
    a.generation = generation;
    a.text = TextDocument(*text);
    a.tree = SourceTree::parse(std::move(text));
    a.scene = is_scene(a.tree);
    return a;
}

bool DocumentStore::open(const std::string& uri, std::string text, int version, std::string& refused) {
    if (text.size() > max_document_) {
        refused = too_large(uri, text.size(), max_document_);
        return false;
    }
    const std::lock_guard lock(mutex_);
    Entry& e = documents_[uri];
    e = Entry{};
    e.doc.assign(std::move(text));
    e.version = version;
    e.generation = ++generations_;
    e.label = uri_label(uri);
    e.edits.emplace_back(e.generation, 0);
    return true;
}

bool DocumentStore::change(const std::string& uri, int version, const nlohmann::json& changes, std::string& refused) {
    const auto it = documents_.find(uri);
    if (it == documents_.end() || !changes.is_array()) return false;
    Entry& e = it->second;
    const std::lock_guard lock(mutex_);
    for (const nlohmann::json& c : changes) {
        const std::string& with = c.at("text").get_ref<const std::string&>();
        std::size_t from = 0;
        std::size_t to = e.doc.text().size();
        if (c.contains("range")) {
            const nlohmann::json& r = c["range"];
            const auto pos = [](const nlohmann::json& p) {
                return Position{p.at("line").get<std::size_t>(), p.at("character").get<std::size_t>()};
            };
            from = e.doc.offset(pos(r.at("start")), encoding_);
            to = std::max(from, e.doc.offset(pos(r.at("end")), encoding_));
        }
        if (e.doc.text().size() - (to - from) + with.size() > max_document_) {
            refused = too_large(uri, e.doc.text().size() - (to - from) + with.size(), max_document_);
            return false;
        }
        e.doc.replace(from, to, with);
        e.generation = ++generations_;
        e.edits.emplace_back(e.generation, from);
    }
    e.version = version;
    return true;
}

bool DocumentStore::close(const std::string& uri) {
    const std::lock_guard lock(mutex_);
    return documents_.erase(uri) > 0;
}

const DocumentStore::Entry* DocumentStore::find(const std::string& uri) const {
    const auto it = documents_.find(uri);
    return it == documents_.end() ? nullptr : &it->second;
}

void DocumentStore::keep(Entry& e, std::shared_ptr<const Analysis> analysis) {
    if (e.analysis && e.analysis->generation > analysis->generation) return;
    const std::uint64_t generation = analysis->generation;
    e.analysis = std::move(analysis);
    std::erase_if(e.edits, [generation](const auto& edit) { return edit.first <= generation; });
}

std::shared_ptr<const Analysis> DocumentStore::current(const std::string& uri) {
    const auto it = documents_.find(uri);
    if (it == documents_.end()) return nullptr;
    Entry& e = it->second;
    {
        const std::lock_guard lock(mutex_);
        if (e.analysis && e.analysis->generation == e.generation) return e.analysis;
    }
    auto analysis = std::make_shared<const Analysis>(
        analyse(std::make_shared<const std::string>(e.doc.text()), e.version, e.generation));
    const std::lock_guard lock(mutex_);
    keep(e, analysis);
    return analysis;
}

std::pair<std::shared_ptr<const Analysis>, std::size_t> DocumentStore::latest(const std::string& uri) {
    const auto it = documents_.find(uri);
    if (it == documents_.end()) return {nullptr, 0};
    Entry& e = it->second;
    std::shared_ptr<const Analysis> analysis;
    std::size_t dirty = e.doc.text().size();
    {
        const std::lock_guard lock(mutex_);
        analysis = e.analysis;
        for (const auto& edit : e.edits) dirty = std::min(dirty, edit.second);
    }
    if (!analysis) return {current(uri), e.doc.text().size()};
    return {analysis, dirty};
}

bool DocumentStore::is_scene(const std::string& uri) {
    const auto [analysis, dirty] = latest(uri);
    return analysis && analysis->scene;
}

std::optional<Snapshot> DocumentStore::snapshot(const std::string& uri) const {
    const std::lock_guard lock(mutex_);
    const auto it = documents_.find(uri);
    if (it == documents_.end()) return std::nullopt;
    return Snapshot{uri, it->second.doc.text(), it->second.version, it->second.generation, it->second.label, encoding_};
}

bool DocumentStore::adopt(const std::string& uri, std::shared_ptr<const Analysis> analysis) {
    const std::lock_guard lock(mutex_);
    const auto it = documents_.find(uri);
    if (it == documents_.end()) return false;
    keep(it->second, std::move(analysis));
    return true;
}

}  // namespace korvex::lsp
