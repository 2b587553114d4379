#pragma once
// Time-sliced routines as C++20 coroutines. A routine runs on the main thread in steps; each step
// ends by waiting one frame, a number of seconds of frame time, or for a request to complete:
//
//   Routine blink(Light& light) {
//       for (int i = 0; i < 3; ++i) {
//           light.on = !light.on;
//           co_await seconds(0.5f);
//       }
//   }
//   component.start_routine(blink(light));

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace korvex {

class RoutineScheduler;

/// Anything a routine can wait for: it is polled once per frame until done.
class Request {
public:
    virtual ~Request() = default;
    virtual bool is_done() const = 0;
};

enum class WaitKind : std::uint8_t { None, Frame, Seconds, Request };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wake_time = 0.0;  ///< seconds wait: the frame time it is over; frame wait: the time it began
        float wait_seconds = 0.0f;
        const Request* request = nullptr;
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    promise_type& promise() const { return handle_.promise(); }
    /// Runs the next step; rethrows what the step threw.
    void resume() {
        handle_.promise().wait = WaitKind::None;
        handle_.resume();
        if (auto f = std::exchange(handle_.promise().failure, nullptr)) std::rethrow_exception(f);
    }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_;
};

/// Identifies a started routine, for stopping it.
using RoutineId = std::uint64_t;

/// `co_await next_frame()`: resume in the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::Frame; }
    void await_resume() const noexcept {}
};
inline NextFrame next_frame() { return {}; }

/// `co_await seconds(s)`: resume in the first routine pass whose frame time is at least s later.
/// Zero, negative and NaN durations resume in the next routine pass; +infinity never resumes.
struct WaitSeconds {
    float duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Seconds;
        h.promise().wait_seconds = duration;
    }
    void await_resume() const noexcept {}
};
inline WaitSeconds seconds(float s) { return {s}; }

/// `co_await wait_for(request)`: resume in the first routine pass after the request is done.
/// The request must outlive the wait.
struct WaitRequest {
    const Request* request;
    bool await_ready() const noexcept { return request == nullptr || request->is_done(); }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Request;
        h.promise().request = request;
    }
    void await_resume() const noexcept {}
};
inline WaitRequest wait_for(const Request& request) { return {&request}; }

}  // namespace korvex
