#pragma once
// Writes log lines to a stream, in colour on a terminal and as plain text elsewhere. Control
// characters of the text other than tab and newline are written in a visible escaped form
// (escape_controls); the known rich-text tags (log.h) are the only source of escape sequences.

#include <cstdint>
#include <cstdio>
#include <functional>

#include "korvex/host/core/log.h"

namespace korvex {

class TerminalSink final : public LogSink {
public:
    enum class Colour { Auto, Always, Never };
    /// `Auto` uses colour when `stream` is a terminal and the NO_COLOR environment variable is unset
    /// or empty. Lines below `least` are not written.
    explicit TerminalSink(std::FILE* stream = stderr, Colour colour = Colour::Auto, LogLevel least = LogLevel::Info);
    void write(const LogLine& line) override;
    bool uses_colour() const { return colour_; }
    /// Starts each line with "[frame N] ", N from `frame` at the time of writing (nullptr: off).
    void show_frames(std::function<std::uint64_t()> frame) { frame_ = std::move(frame); }

private:
    std::FILE* stream_;
    bool colour_;
    LogLevel least_;
    std::function<std::uint64_t()> frame_;
};

}  // namespace korvex
