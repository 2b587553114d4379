#include "korvex/host/core/routine_scheduler.h"

#include <algorithm>
#include <cmath>

namespace korvex {

namespace {
// Frame times are sums of float steps; a wait that is over up to this much rounding counts as over.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

void RoutineScheduler::arm(Entry& e, double now) {
    auto& p = e.routine.promise();
    // A NaN duration waits as 0 (until the next pass) instead of never waking; +infinity waits for ever.
    if (p.wait == WaitKind::Seconds)
        p.wake_time = now + (std::isnan(p.wait_seconds) ? 0.0 : static_cast<double>(p.wait_seconds));
    // A frame wait begun before this frame's pass (in a start or per-frame hook) must not end in it.
    if (p.wait == WaitKind::Frame) p.wake_time = now;
}

bool RoutineScheduler::step(Entry& e, double now) {
    try {
        e.routine.resume();
    } catch (...) {
        if (on_failure_) on_failure_(e.owner, e.context, std::current_exception());
        return false;
    }
    if (e.routine.done()) return false;
    arm(e, now);
    return true;
}

RoutineId RoutineScheduler::start(Routine routine, const void* owner, std::string context, double now) {
    if (!routine.valid()) return 0;
    Entry e{next_id_++, std::move(routine), owner, std::move(context)};
    const RoutineId id = e.id;
    if (!step(e, now)) return id;
    entries_.push_back(std::move(e));
    return id;
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_)
        if (e.id == id) e.stopped = true;
    if (!running_) std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

void RoutineScheduler::stop_owned_by(const void* owner) {
    for (auto& e : entries_)
        if (e.owner == owner) e.stopped = true;
    if (!running_) std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

void RoutineScheduler::run(double now) {
    running_ = true;
    // Entries appended during the pass (started by a step) are not visited until the next pass.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.stopped) continue;
        auto& p = e.routine.promise();
        bool ready = false;
        switch (p.wait) {
            case WaitKind::None: ready = true; break;
            case WaitKind::Frame: ready = now > p.wake_time; break;
            case WaitKind::Seconds: ready = now + kTimeTolerance >= p.wake_time; break;
            case WaitKind::Request: ready = p.request == nullptr || p.request->is_done(); break;
        }
        if (!ready) continue;
        // step() may append to entries_ and invalidate `e`: move the routine out while it runs.
        Entry running{e.id, std::move(e.routine), e.owner, std::move(e.context)};
        running_context_ = &running.context;
        const bool alive = step(running, now);
        running_context_ = nullptr;
        Entry& slot = entries_[i];
        if (alive && !slot.stopped) {
            slot.routine = std::move(running.routine);
            slot.context = std::move(running.context);
        } else {
            slot.stopped = true;
        }
    }
    running_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

std::size_t RoutineScheduler::size() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

}  // namespace korvex
