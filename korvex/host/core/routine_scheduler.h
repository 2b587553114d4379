#pragma once
// Runs the started routines once per frame, in start order.

#include <functional>
#include <string>
#include <vector>

#include "korvex/host/core/routine.h"

namespace korvex {

class Component;

class RoutineScheduler {
public:
    /// Called when a step throws: the routine ends and the failure is reported with its owner.
    using FailureHandler = std::function<void(const void* owner, const std::string& context, std::exception_ptr)>;

    void set_failure_handler(FailureHandler handler) { on_failure_ = std::move(handler); }

    /// Runs the first step now (at frame time `now`) and keeps the routine if it waits.
    /// `owner` groups routines for stop_owned_by; `context` names the starter in failure reports.
    RoutineId start(Routine routine, const void* owner, std::string context, double now);
    void stop(RoutineId id);
    void stop_owned_by(const void* owner);
    /// Resumes every routine whose wait is over. Routines started during the pass wait for the
    /// next one.
    void run(double now);

    std::size_t size() const;
    /// The context of the routine whose step runs now within run(), nullptr otherwise.
    const std::string* running_context() const { return running_context_; }

private:
    struct Entry {
        RoutineId id;
        Routine routine;
        const void* owner;
        std::string context;
        bool stopped = false;
    };
    /// Runs one step of `e`; false when the routine has ended.
    bool step(Entry& e, double now);
    void arm(Entry& e, double now);

    std::vector<Entry> entries_;
    RoutineId next_id_ = 1;
    bool running_ = false;
    const std::string* running_context_ = nullptr;
    FailureHandler on_failure_;
};

}  // namespace korvex
