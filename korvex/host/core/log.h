#pragma once
// The engine log: info, warning, error and exception lines handed to any number of sinks.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvex {

enum class LogLevel { Info, Warning, Error, Exception };

/// "info", "warning", "error", "exception".
std::string_view to_string(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Info;
    /// UTF-8; may carry the rich-text tags <color=#RRGGBBAA>, <b> and their closing tags.
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogLine& line) = 0;
};

/// Fans lines out to its sinks. Not thread-safe: everything logs from the main thread.
class Log {
public:
    void add_sink(std::shared_ptr<LogSink> sink);
    void remove_sink(const LogSink* sink);

    void write(LogLevel level, std::string_view text);
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void exception(std::string_view text) { write(LogLevel::Exception, text); }

    /// Lines written at each level since construction.
    std::size_t count(LogLevel level) const { return counts_[static_cast<std::size_t>(level)]; }

private:
    std::vector<std::shared_ptr<LogSink>> sinks_;
    std::size_t counts_[4] = {0, 0, 0, 0};
};

/// Keeps every line, for tests.
class CaptureSink final : public LogSink {
public:
    void write(const LogLine& line) override { lines.push_back(line); }
    /// True when some line at `level` contains `fragment`.
    bool contains(LogLevel level, std::string_view fragment) const;
    std::vector<LogLine> lines;
};

/// Removes the rich-text tags, keeping the text between them.
std::string strip_rich_text(std::string_view text);
/// Turns the rich-text tags into ANSI escape sequences (24-bit colour, bold).
std::string rich_text_to_ansi(std::string_view text);

}  // namespace korvex
