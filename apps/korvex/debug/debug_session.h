#pragma once
// A scene under the debugger. The run lives on its own thread, which alone touches the world;
// other threads (the server's) hand it work through call(), which runs between two frames and
// waits for the answer, and read what it publishes: a small JSON state after each command and,
// while running, up to 60 times a second. A page that connects reads the latest state, not the
// history of them.
//
// Going back to an earlier frame builds the scene anew and replays it to that frame with the
// inputs given so far: runs are deterministic, so the replay reaches the same state. A second
// thread plays another copy of the scene (the checkpoint) up to a fixed distance behind the current
// frame, while the run plays or waits, so that a jump back by up to that distance replays from the
// checkpoint instead of from frame 0. Class-wide values are per thread (class_state.h): each world
// keeps its own, and the checkpoint takes its along when it becomes the running world.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "breakpoints.h"
#include "class_state.h"
#include "recorded_input.h"

namespace korvex {
class Registry;
class RunRecorder;
class World;
}  // namespace korvex

namespace korvex::cli {

/// An answer to a request: an HTTP status and its JSON body.
struct DebugReply {
    int status = 200;
    std::string body;
    static DebugReply ok(const nlohmann::json& body) {
        return {200, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    }
    static DebugReply error(int status, const std::string& message);
};

class DebugSession {
public:
    /// `text` is the scene file's text, read once: every replay builds from it, so that an edit of
    /// the file on disk cannot make a replay differ from the run.
    DebugSession(const Registry& registry, std::string path, std::string text);
    ~DebugSession();
    DebugSession(const DebugSession&) = delete;
    DebugSession& operator=(const DebugSession&) = delete;

    /// Builds the scene on the calling thread; the load's error lines, empty when it loaded.
    std::vector<std::string> load();
    /// Starts the run thread, paused at frame 0.
    void start();
    /// Stops the run thread; calls waiting on it are answered with 503.
    void stop();

    /// A control message from the page ({"command": "run", ...}); docs/debugging.md lists them.
    DebugReply control(const nlohmann::json& message);
    /// The page's data for the run so far: one scene entry as the report page reads it.
    DebugReply data();

    struct Published {
        std::uint64_t version = 0;
        std::string json;
    };
    Published state() const;
    /// The latest picture of the camera view ({"frame", "camera", "width", "height", "png" or
    /// "error"}), null before the first.
    std::string camera() const;
    /// The state once it is newer than `after`, or the current one when `timeout` passes first or
    /// the session stops.
    Published wait_state(std::uint64_t after, std::chrono::milliseconds timeout) const;
    bool stopped() const;

    const std::string& path() const { return path_; }

private:
    enum class Mode { Paused, Running };
    /// A copy of the scene played to some frame of the same run, with its recorder.
    struct Copy {
        std::unique_ptr<World> world;
        std::unique_ptr<RunRecorder> recorder;
        /// Its class-wide values while the other copy runs.
        ClassState classes;
    };
    /// A copy built from the text with `inputs`, on the calling thread and with its class-wide
    /// values; the load errors when it fails.
    std::variant<Copy, std::vector<std::string>> build_copy(const std::vector<RecordedInput>& inputs) const;
    /// The frame the checkpoint is played to: this far behind the current frame.
    std::uint64_t checkpoint_goal() const;

    /// The checkpoint's thread: builds the copy and plays it towards its goal.
    void checkpoint_main();
    /// Tells the checkpoint's thread where the run is now; `now`: wake it even for a few frames
    /// (the run stopped).
    void move_checkpoint_goal(bool now);
    /// The checkpoint when it is at or before `frame`, taken from its thread (which starts on a
    /// new one); none otherwise.
    std::optional<Copy> take_checkpoint(std::uint64_t frame);
    /// An input at `frame` was given: a checkpoint past it is dropped (it is no frame of this run
    /// now), one before it gets the input too, and a copy being built is built again.
    void checkpoint_input(const RecordedInput& input);

    /// Runs `work` on the run thread and waits for its answer.
    DebugReply call(std::function<DebugReply()> work);
    void thread_main();
    /// Builds a fresh world from the text with the recorded inputs; the load errors.
    std::vector<std::string> build_world();
    /// One frame with breakpoints and the recorder; false when the run must stop (a hit, a
    /// target reached, a quit).
    bool step_frame();
    /// Plays frames without breakpoints until `frame` (for jumps).
    void replay_to(std::uint64_t frame);
    void publish();
    nlohmann::json state_json() const;
    DebugReply handle(const nlohmann::json& message);
    DebugReply back_to(std::uint64_t frame);
    DebugReply add_input(RecordedInput input);
    DebugReply export_test(const nlohmann::json& message);
    void pause(std::string why);

    const Registry& registry_;
    const std::string path_;
    const std::string text_;
    const std::uint64_t checkpoint_distance_;

    // Run thread only.
    std::unique_ptr<World> world_;
    std::unique_ptr<RunRecorder> recorder_;
    /// The class-wide values the first world left on the thread that loaded it, for the run thread.
    ClassState loaded_classes_;
    /// The checkpoint's goal when its thread was last woken.
    std::uint64_t woken_at_goal_ = 0;
    /// The machines ("path/name") whose variables each published state carries: those the page shows.
    std::vector<std::string> watched_;
    Breakpoints breakpoints_;
    std::vector<RecordedInput> inputs_;
    Mode mode_ = Mode::Paused;
    std::optional<std::uint64_t> target_;
    /// 0: as fast as it can; else frame time runs this many times as fast as real time.
    double speed_ = 1.0;
    std::vector<BreakpointHit> last_hits_;
    std::string message_;
    std::chrono::steady_clock::time_point anchor_time_;
    std::uint64_t anchor_frame_ = 0;
    std::chrono::steady_clock::time_point published_at_;
    std::uint64_t data_version_ = 0;
    /// The camera view drawn with each published state, at this size (0: not drawn).
    int camera_width_ = 0, camera_height_ = 0;
    std::uint64_t camera_frame_ = ~std::uint64_t{0};
    void draw_camera();

    // Shared, under mutex_.
    mutable std::mutex mutex_;
    mutable std::condition_variable work_ready_;
    mutable std::condition_variable state_ready_;
    std::deque<std::packaged_task<DebugReply()>> work_;
    Published published_;
    std::string camera_json_ = "null";
    bool stopping_ = false;
    std::thread thread_;

    // The checkpoint, under checkpoint_mutex_: its thread steps the copy only while it holds the
    // mutex, and lets go between frames once the run thread asks for it (checkpoint_yield_).
    mutable std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wake_;
    std::optional<Copy> checkpoint_;
    /// The inputs a copy is built with: the run's, given to the checkpoint thread as they come.
    std::vector<RecordedInput> checkpoint_inputs_;
    /// Changes when the run takes the copy or an input comes: a copy built before is not used.
    std::uint64_t checkpoint_generation_ = 0;
    /// The copy is no frame of this run any more: its thread ends it (on the thread it lived on).
    bool checkpoint_drop_ = false;
    /// The scene failed to build for the checkpoint: no retry until the next input.
    bool checkpoint_failed_ = false;
    bool checkpoint_stop_ = false;
    std::atomic<bool> checkpoint_yield_{false};
    std::atomic<bool> checkpoint_idle_{false};
    std::atomic<std::uint64_t> checkpoint_target_{0};
    /// The checkpoint's frame, for the state; kNoCheckpoint when there is none.
    static constexpr std::uint64_t kNoCheckpoint = ~std::uint64_t{0};
    std::atomic<std::uint64_t> checkpoint_frame_{kNoCheckpoint};
    std::thread checkpoint_thread_;
};

}  // namespace korvex::cli
