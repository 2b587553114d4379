#pragma once
// The open documents: their text as the client's edits leave it, and the last reading of each
// (a tree of where its values stand, and whether it is a scene), which the checking thread makes
// and the requests use. Only the reading thread changes the documents; the checking thread
// copies a document's text and hands back its reading under the store's lock.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "source_tree.h"
#include "text_document.h"

namespace korvex::lsp {

/// A document's text at one version, for the checking thread.
struct Snapshot {
    std::string uri;
    std::string text;
    int version = 0;
    /// The store's count of the document's texts (the client's versions need not grow).
    std::uint64_t generation = 0;
    /// What the loader's messages call the document: its path for a file: URI.
    std::string label;
    PositionEncoding encoding = PositionEncoding::utf16;
};

/// A reading of one version of a document.
struct Analysis {
    int version = 0;
    std::uint64_t generation = 0;
    TextDocument text;
    SourceTree tree;
    bool scene = false;
};

/// Reads a document's text at `version`.
Analysis analyse(std::shared_ptr<const std::string> text, int version, std::uint64_t generation);

/// The path of a file: URI (percent escapes decoded), or the URI itself.
std::string uri_label(const std::string& uri);

class DocumentStore {
public:
    explicit DocumentStore(std::size_t max_document) : max_document_(max_document) {}

    struct Entry {
        TextDocument doc;
        int version = 0;
        std::uint64_t generation = 0;
        std::string label;
        /// The start of each edit since the document was opened, with the generation it made;
        /// those that the reading in `analysis` already holds are dropped.
        std::vector<std::pair<std::uint64_t, std::size_t>> edits;
        std::shared_ptr<const Analysis> analysis;
    };

    void set_encoding(PositionEncoding encoding) { encoding_ = encoding; }
    PositionEncoding encoding() const { return encoding_; }

    /// False, with the reason, for a document larger than the store keeps.
    bool open(const std::string& uri, std::string text, int version, std::string& refused);
    /// Applies the client's content changes in order. False for a document that is not open
    /// (`refused` empty) or that an edit would make too large (`refused` says so).
    bool change(const std::string& uri, int version, const nlohmann::json& changes, std::string& refused);
    /// False when it was not open.
    bool close(const std::string& uri);

    /// The reading thread's view of a document (nullptr when it is not open).
    const Entry* find(const std::string& uri) const;
    /// A reading of the document's current text: the checking thread's when it is current,
    /// otherwise one made now.
    std::shared_ptr<const Analysis> current(const std::string& uri);
    /// The last reading, however old, and the offset from which the text may have changed since
    /// (the text's size when it has not).
    std::pair<std::shared_ptr<const Analysis>, std::size_t> latest(const std::string& uri);
    bool is_scene(const std::string& uri);

    /// For the checking thread.
    std::optional<Snapshot> snapshot(const std::string& uri) const;
    /// Keeps a reading for the document unless it is closed or holds a newer one; false when closed.
    bool adopt(const std::string& uri, std::shared_ptr<const Analysis> analysis);

private:
    void keep(Entry& entry, std::shared_ptr<const Analysis> analysis);
    std::size_t max_document_;
    PositionEncoding encoding_ = PositionEncoding::utf16;
    std::uint64_t generations_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> documents_;
};

}  // namespace korvex::lsp
