/*
 * Turns a log line into one string, with an optional frame number, a level prefix and the text,
 * and writes it to the stream. Controls are escaped before the tags are converted, because the
 * other order would also escape the sequences that rich_text_to_ansi() adds.
 */
#include "korvex/host/core/terminal_sink.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "korvex/host/core/outside_text.h"

namespace korvex {

TerminalSink::TerminalSink(std::FILE* stream, Colour colour, LogLevel least) : stream_(stream), least_(least) {
    const char* no_colour = std::getenv("NO_COLOR");
    switch (colour) {
        case Colour::Always: colour_ = true; break;
        case Colour::Never: colour_ = false; break;
        // The stream's descriptor is asked for only here; Always and Never decide without it and
        // also override NO_COLOR.
        case Colour::Auto: colour_ = ::isatty(::fileno(stream)) == 1 && !(no_colour && *no_colour); break;
    }
}

void TerminalSink::write(const LogLine& line) {
    // Relies on LogLevel being declared from least to most severe.
    if (line.level < least_) return;
    // Log lines carry outside text (server replies, file contents): its control characters are
    // shown, never sent, so that only the tags below produce escape sequences.
    const std::string text = escape_controls(line.text);
    std::string out;
    if (frame_) out = "[frame " + std::to_string(frame_()) + "] ";
    if (colour_) {
        switch (line.level) {
            case LogLevel::Info: break;
            case LogLevel::Warning: out += "\x1b[33mwarning:\x1b[0m "; break;
            case LogLevel::Error: out += "\x1b[31merror:\x1b[0m "; break;
            case LogLevel::Exception: out += "\x1b[1;31mexception:\x1b[0m "; break;
        }
        out += rich_text_to_ansi(text);
    } else {
        if (line.level != LogLevel::Info) {
            out += to_string(line.level);
            out += ": ";
        }
        out += strip_rich_text(text);
    }
    out += '\n';
    // Written by size, so a zero byte would not end the line early.
    std::fwrite(out.data(), 1, out.size(), stream_);
}

}  // namespace korvex
