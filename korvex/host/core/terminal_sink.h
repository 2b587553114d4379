#pragma once
// Writes log lines to a stream, in colour on a terminal and as plain text elsewhere.

#include <cstdio>

#include "korvex/host/core/log.h"

namespace korvex {

class TerminalSink final : public LogSink {
public:
    enum class Colour { Auto, Always, Never };
    /// `Auto` uses colour when `stream` is a terminal.
    explicit TerminalSink(std::FILE* stream = stderr, Colour colour = Colour::Auto);
    void write(const LogLine& line) override;
    bool uses_colour() const { return colour_; }

private:
    std::FILE* stream_;
    bool colour_;
};

}  // namespace korvex
