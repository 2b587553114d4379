#pragma once
// The files the commands write, named on the command line. A regular file (or a new one) is
// written to a temporary in its folder and renamed over it once whole, so that a run that is
// killed, or a disk that fills, leaves what was there; standard output ("-"), devices and pipes
// are written directly. Also the check that no output is the same file as an input or as another
// output.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::cli {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    /// Removes the temporary of an output that was not committed.
    ~OutputFile();

    /// Opens `path`; "-" is standard output. Empty on success, else why it cannot be written.
    std::string open(const std::string& path);
    /// The stream to write to; nullptr before open.
    std::FILE* get() const { return stream_; }
    /// Ends the output: flushes it, and a file's temporary is synced to disk and renamed over its
    /// target. Empty on success, else what failed (any write before included); the target is then
    /// left as it was.
    std::string commit();
    /// True when the output replaces a file at commit (false for standard output and devices).
    bool replaces() const { return fd_ >= 0; }

private:
    std::FILE* stream_ = nullptr;
    bool owned_ = false;
    int fd_ = -1;           // the temporary's descriptor, for a regular file
    std::string target_;    // the file it replaces (a link's target, so that the link stays)
    std::string temp_;      // the temporary's name, when it has one before commit
    bool unnamed_ = false;  // made with O_TMPFILE: it has no name until commit
    bool exists_ = false;   // the target exists: its permissions are kept
    unsigned mode_ = 0;
};

/// Writes `text` to `path` as OutputFile does. Empty on success, else what failed.
std::string write_output_file(const std::string& path, std::string_view text);

/// A file a command reads or writes, with what names it in messages ("--dump", "the scene").
struct NamedFile {
    std::string what;
    std::string path;
};

/// The message when an output is the same file as an input or as another output: the same device
/// and inode (through ./ paths, links and hard links), or the same new path. Standard streams
/// ("-", an input read from standard input included), empty names and anything that is not a
/// regular file (devices, pipes) are left out: they take several writers, or are not replaced.
std::optional<std::string> output_clash(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

}  // namespace korvex::cli
