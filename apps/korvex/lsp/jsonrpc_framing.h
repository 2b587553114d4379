#pragma once
// JSON-RPC messages over a byte stream, framed by a "Content-Length" header: the framing the
// language server protocol speaks on standard input and output. Header and body sizes are bounded,
// so that no peer can make the reader hold more than a body's limit.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvex::lsp {

struct FrameLimits {
    /// The whole header block, every line and its line breaks.
    std::size_t max_header = 8 * 1024;
    std::size_t max_body = 256u * 1024 * 1024;
};

/// What the reader found next.
enum class FrameStatus {
    /// A whole message in `body`.
    message,
    /// The stream ended (at a message boundary or in the middle of one).
    end,
    /// A header block without a valid Content-Length, or longer than its limit; it was passed over
    /// up to its blank line, so that the next message can be read.
    bad_header,
    /// A body longer than the limit; it was read and dropped.
    too_large,
};

struct Frame {
    FrameStatus status = FrameStatus::end;
    std::string body;
    /// Why a header or body was refused, for the error reply.
    std::string error;
};

/// Reads frames from a source of bytes: `read(buffer, size)` fills at most `size` bytes and
/// returns how many, 0 at the end of the stream.
class FrameReader {
public:
    using Source = std::function<std::size_t(char*, std::size_t)>;
    explicit FrameReader(Source read, FrameLimits limits = {});
    Frame next();

private:
    /// One header line without its line break, and its length; false at the end of the stream.
    /// `overflow` is set once the header block has passed its limit, and lines are no longer kept.
    bool read_line(std::string& line, std::size_t& length, std::size_t& header_bytes, bool& overflow);
    bool fill();

    Source read_;
    FrameLimits limits_;
    std::string buffer_;
    std::size_t at_ = 0;
};

/// A body with its header, ready to write.
std::string frame_message(std::string_view body);

/// A source that reads a file descriptor (standard input), retrying after interruptions.
FrameReader::Source fd_source(int fd);

}  // namespace korvex::lsp
