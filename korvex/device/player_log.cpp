/*
 * Appends to a bounded list of lines and rebuilds the joined text from the whole list on each
 * call, so the two agree when AddEvent returns.
 */
#include "korvex/device/player_log.h"

#include "korvex/host/scene/methods.h"

namespace korvex {

void PlayerLog::describe(Fields& fields) {
    fields.add("maxLines", maxLines,
               {.help = "line limit: once an added line makes this many or more, the oldest one goes (one per call)"});
}

void PlayerLog::describe_state(Fields& fields) {
    fields.add("Eventlog", Eventlog, {.help = "the retained lines, oldest first"});
    fields.add("guiText", guiText, {.help = "the retained lines, each followed by a line feed"});
}

void PlayerLog::describe_methods(Methods& methods) {
    methods.add("AddEvent", [this](const Text& line) { AddEvent(line); });
}

void PlayerLog::AddEvent(const Text& eventString) {
    Eventlog.push_back(eventString);
    // The new line counts towards the limit: with maxLines at 3, the third line brings the size to
    // 3 and the first one goes. The signed cast keeps a negative maxLines from being compared as a
    // huge unsigned value.
    if (static_cast<long long>(Eventlog.size()) >= maxLines) Eventlog.erase(Eventlog.begin());
    std::u16string& joined = guiText.units();
    joined.clear();
    for (const Text& line : Eventlog) {
        joined += line.view();
        joined += u'\n';
    }
}

}  // namespace korvex
