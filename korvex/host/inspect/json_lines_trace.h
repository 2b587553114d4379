#pragma once
// A trace sink that writes one JSON object per line:
//   {"frame":3,"time":0.05,"type":"transition","object":"Player","path":"Player","machine":"Main","state":"Idle","event":"GO","to":"Run"}
// docs/trace.md lists every record type.

#include <cstdio>

#include "korvex/host/core/trace.h"

namespace korvex {

class JsonLinesTrace final : public TraceSink {
public:
    /// Writes to `stream`, which must outlive the sink; flushes are left to the stream.
    explicit JsonLinesTrace(std::FILE* stream) : stream_(stream) {}
    void record(const TraceRecord& record) override;

private:
    std::FILE* stream_;
};

}  // namespace korvex
