#include "jsonrpc_framing.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace korvex::lsp {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

FrameReader::FrameReader(Source read, FrameLimits limits) : read_(std::move(read)), limits_(limits) {}

bool FrameReader::fill() {
    // What was read is dropped, so that the buffer holds at most one chunk beyond a body.
    buffer_.erase(0, at_);
    at_ = 0;
    char chunk[64 * 1024];
    const std::size_t n = read_(chunk, sizeof chunk);
    if (n == 0) return false;
    buffer_.append(chunk, n);
    return true;
}

bool FrameReader::read_line(std::string& line, std::size_t& length, std::size_t& header_bytes, bool& overflow) {
    line.clear();
    length = 0;
    char before_break = 0;  // the byte before the line feed, to drop a carriage return
    for (;;) {
        const std::size_t nl = buffer_.find('\n', at_);
        const std::size_t stop = nl == std::string::npos ? buffer_.size() : nl;
        if (stop > at_) before_break = buffer_[stop - 1];
        length += stop - at_;
        header_bytes += stop - at_ + (nl == std::string::npos ? 0 : 1);
        if (header_bytes > limits_.max_header) overflow = true;
        if (!overflow) line.append(buffer_, at_, stop - at_);
        at_ = nl == std::string::npos ? stop : nl + 1;
        if (nl != std::string::npos) break;
        if (!fill()) return false;
    }
    if (length > 0 && before_break == '\r') {
        --length;
        if (!line.empty()) line.pop_back();
    }
    return true;
}

Frame FrameReader::next() {
    std::size_t header_bytes = 0;
    bool overflow = false;
    bool have_length = false;
    bool bad_length = false;
    std::size_t length = 0;
    std::string line;
    std::size_t line_length = 0;
    bool any = false;
    for (;;) {
        if (!read_line(line, line_length, header_bytes, overflow)) return {FrameStatus::end, {}, {}};
        if (line_length == 0) {
            // Blank lines between messages are passed over; the blank line after headers ends them.
            if (!any) {
                header_bytes = 0;
                continue;
            }
            break;
        }
        any = true;
        if (overflow) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            bad_length = true;
            continue;
        }
        const std::string_view name = trim(std::string_view(line).substr(0, colon));
        const std::string_view value = trim(std::string_view(line).substr(colon + 1));
        if (!iequals(name, "Content-Length")) continue;
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
            bad_length = true;
            continue;
        }
        have_length = true;
        length = n;
    }
    if (overflow)
        return {FrameStatus::bad_header, {}, "the header is longer than " + std::to_string(limits_.max_header) + " bytes"};
    if (bad_length || !have_length)
        return {FrameStatus::bad_header, {}, bad_length ? "a header line is not valid" : "no Content-Length header"};
    if (length > limits_.max_body) {
        // Read past the body without keeping it, so that the next message is found.
        std::size_t left = length;
        while (left > 0) {
            if (at_ == buffer_.size() && !fill()) return {FrameStatus::end, {}, {}};
            const std::size_t take = std::min(left, buffer_.size() - at_);
            at_ += take;
            left -= take;
        }
        return {FrameStatus::too_large,
                {},
                "a message of " + std::to_string(length) + " bytes is larger than the " + std::to_string(limits_.max_body) +
                    " bytes the server reads"};
    }
    Frame frame{FrameStatus::message, {}, {}};
    frame.body.reserve(length);
    while (frame.body.size() < length) {
        if (at_ == buffer_.size() && !fill()) return {FrameStatus::end, {}, {}};
        const std::size_t take = std::min(length - frame.body.size(), buffer_.size() - at_);
        frame.body.append(buffer_, at_, take);
        at_ += take;
    }
    return frame;
}

std::string frame_message(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

FrameReader::Source fd_source(int fd) {
    return [fd](char* buffer, std::size_t size) -> std::size_t {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) return 0;
        }
    };
}

}  // namespace korvex::lsp
