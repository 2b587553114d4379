#include "korvex/host/inspect/trace_buffer.h"

namespace korvex {

void TraceBuffer::record(const TraceRecord& r) {
    Kept& k = kept_.emplace_back();
    k.record = r;
    const auto keep = [](std::string& store, std::string_view& view) {
        store.assign(view);
        view = store;
    };
    keep(k.object, k.record.object);
    keep(k.path, k.record.path);
    keep(k.machine, k.record.machine);
    keep(k.state, k.record.state);
    keep(k.event, k.record.event);
    keep(k.to, k.record.to);
    keep(k.outcome, k.record.outcome);
    keep(k.other, k.record.other);
    keep(k.input, k.record.input);
    keep(k.text, k.record.text);
    keep(k.level, k.record.level);
    keep(k.sender, k.record.sender);
    keep(k.value, k.record.value);
}

void TraceBuffer::replay(TraceSink& sink) const {
    for (const Kept& k : kept_) sink.record(k.record);
}

}  // namespace korvex
