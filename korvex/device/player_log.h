#pragma once
// Keeps the most recent lines of a message log as one text. AddEvent (published by name, so that
// CallMethod reaches it) appends a line; when the log then holds maxLines lines or more, the oldest
// one goes, one line per call. The log thus holds at most maxLines - 1 lines (9 by default), none
// at all with maxLines 1 or less, and lowering maxLines below the lines held takes one line away
// per later call, not all of the surplus at once. guiText is every line followed by "\n", oldest
// first. Nothing clears the lines; nothing shows guiText (a host or a label may).

#include <string_view>
#include <vector>

#include "korvex/host/core/text.h"
#include "korvex/host/scene/component.h"

namespace korvex {

class PlayerLog final : public Component {
public:
    static constexpr std::string_view kClassName = "PlayerLog";

    unsigned passes() const override { return 0; }
    void describe(Fields& fields) override;
    /// `Eventlog` and `guiText`.
    void describe_state(Fields& fields) override;
    /// "AddEvent", taking one text.
    void describe_methods(Methods& methods) override;

    /// Appends a line (none counts as an empty line in guiText), drops the oldest line when the
    /// log has reached maxLines, and rebuilds guiText.
    void AddEvent(const Text& eventString);

    /// The retained lines, oldest first.
    const std::vector<Text>& event_log() const { return Eventlog; }
    /// The retained lines joined, each followed by a line feed.
    const Text& gui_text() const { return guiText; }

    /// The line limit; see above for what it allows.
    int maxLines = 10;

private:
    std::vector<Text> Eventlog;
    Text guiText = Text::empty_text();
};

}  // namespace korvex
