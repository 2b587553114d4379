#pragma once
// Checks a scene's expectations (scene_test.h) against a run of it, frame by frame:
//
//     ExpectationCheck check(world, loaded.test, "scene.json");
//     world.set_trace(&check);                     // counts events; forwards to check.forward_to()
//     for (...) { world.step(); check.frame_done(); }
//     check.run_done();                            // the entries checked at the end
//     for (const auto& r : check.results()) if (!r.passed) puts(r.message.c_str());
//
// Log entries watch the world's log from construction on; event entries count the trace's event
// records (every outcome counts as sent). Frames count from the world's frame at construction.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvex/host/core/log.h"
#include "korvex/host/core/trace.h"
#include "korvex/host/scene_file/scene_test.h"

namespace korvex {

class World;

struct ExpectationResult {
    const Expectation* expectation = nullptr;
    bool passed = false;
    /// The frame it was checked at; for a frame the run never reached, that frame.
    std::uint64_t frame = 0;
    /// The expected value and the value got, as the message shows them.
    std::string expected;
    std::string got;
    /// "scene.json:14: /expect/2: at frame 599, Player.Main variable \"score\": expected 3, got 2".
    std::string message;
};

class ExpectationCheck final : public TraceSink {
public:
    /// `test` must outlive the check; `scene` names the scene in messages.
    ExpectationCheck(World& world, const SceneTest& test, std::string scene);
    ~ExpectationCheck() override;
    ExpectationCheck(const ExpectationCheck&) = delete;
    ExpectationCheck& operator=(const ExpectationCheck&) = delete;

    /// Trace records are passed on to `next` (may be null).
    void forward_to(TraceSink* next) { next_ = next; }
    /// Only the sink it forwards to may read senders.
    bool wants_senders() const override { return next_ && next_->wants_senders(); }
    void record(const TraceRecord& record) override;
    /// A line logged before the check existed (while the scene loaded), seen by the log entries as
    /// a line of frame 0.
    void earlier_line(const LogLine& line);

    /// After each frame: checks the entries of the frame just run.
    void frame_done();
    /// After the last frame: checks the entries without a frame, and fails those whose frame
    /// was never reached.
    void run_done();

    /// One per expectation, in file order, once run_done() has been called.
    const std::vector<ExpectationResult>& results() const { return results_; }
    bool passed() const;
    /// Lines logged at `level` that a log entry expects (one that is not "never"): a strict run
    /// does not count them, so that a scene can test that it reports an error.
    std::size_t expected_lines(LogLevel level) const;

private:
    struct LogWatch;
    void check(std::size_t index, std::uint64_t frame);

    World& world_;
    const SceneTest& test_;
    std::string scene_;
    TraceSink* next_ = nullptr;
    std::uint64_t start_frame_ = 0;
    std::uint64_t frames_done_ = 0;
    std::vector<std::uint64_t> event_counts_;
    std::shared_ptr<LogWatch> log_;
    std::vector<ExpectationResult> results_;
    std::vector<bool> checked_;
};

}  // namespace korvex
