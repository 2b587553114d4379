#pragma once
// The trace sinks of a run, chained and owned in one place: each sink added becomes the world's
// trace and hands every record on to the one added before it. However the run ends, the world's
// trace is cleared before the sinks go, so that the world never points at a destroyed sink.

#include <memory>
#include <utility>
#include <vector>

#include "korvex/host/core/trace.h"
#include "korvex/host/world.h"

namespace korvex::cli {

class TraceChain {
public:
    explicit TraceChain(World& world) : world_(world) {}
    TraceChain(const TraceChain&) = delete;
    TraceChain& operator=(const TraceChain&) = delete;
    ~TraceChain() { detach(); }

    /// The world traces to nothing from now on; the sinks stay, for what they gathered.
    void detach() { world_.set_trace(nullptr); }

    /// Puts `sink` in front: the world traces to it, and it forwards (when it can) to the sink
    /// that was in front before. The sink lives as long as the chain.
    template <class Sink>
    Sink& add(std::unique_ptr<Sink> sink) {
        Sink& added = *sink;
        if constexpr (requires { added.forward_to(front_); }) added.forward_to(front_);
        front_ = &added;
        sinks_.push_back(std::move(sink));
        world_.set_trace(front_);
        return added;
    }
    /// The sink in front, nullptr when none was added.
    TraceSink* front() const { return front_; }

private:
    World& world_;
    TraceSink* front_ = nullptr;
    std::vector<std::unique_ptr<TraceSink>> sinks_;
};

/// Points the world's trace at `sink` for a scope, and at nothing once the scope ends.
class TraceScope {
public:
    TraceScope(World& world, TraceSink& sink) : world_(world) { world_.set_trace(&sink); }
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
    ~TraceScope() { world_.set_trace(nullptr); }

private:
    World& world_;
};

}  // namespace korvex::cli
