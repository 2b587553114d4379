#pragma once
// Keeps trace records, with copies of their texts, to hand them on later: the runner gathers what
// happens while a scene loads, before the sinks that need the loaded scene (the expectations, the
// report) exist, and passes it on at frame 0 once they do.

#include <deque>
#include <string>

#include "korvex/host/core/trace.h"

namespace korvex {

class TraceBuffer final : public TraceSink {
public:
    void record(const TraceRecord& record) override;
    /// Hands every kept record on to `sink`, in order, as it was recorded.
    void replay(TraceSink& sink) const;
    bool empty() const { return kept_.empty(); }

private:
    struct Kept {
        TraceRecord record;
        /// The texts the record's views point into.
        std::string object, path, machine, state, event, to, outcome, other, input, text, level, sender, value;
    };
    std::deque<Kept> kept_;  // stable addresses: each record points into its own strings
};

}  // namespace korvex
