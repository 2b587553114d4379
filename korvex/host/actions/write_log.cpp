#include "korvex/host/actions/write_log.h"

namespace korvex {

const EnumType& WriteLog::level_type() {
    // The numbers follow the declaration order of Level (info 0, warning 1, error 2), so both
    // lists must change together.
    static const EnumType type{"LogLevel", {{"info", 0}, {"warning", 1}, {"error", 2}}};
    return type;
}

void WriteLog::describe(Fields& f) {
    f.add("text", text, {.required = true, .help = "line to write (none writes an empty line)"});
    f.add("level", level, level_type(), {.help = "info, warning or error"});
}

void WriteLog::on_enter() {
    const std::string line = text.value().to_utf8();
    switch (level) {
        case Level::info: log_info(line); break;
        case Level::warning: log_warning(line); break;
        case Level::error: log_error(line); break;
    }
    finish();
}

}  // namespace korvex
