#include "debug_session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "class_state.h"
#include "report_page.h"
#include "report_snapshot.h"
#include "test_export.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/inspect/run_recorder.h"
#include "korvex/host/inspect/trace_buffer.h"
#include "korvex/host/inspect/value_json.h"
#include "korvex/host/inspect/world_dump.h"
#include "korvex/host/runtime/state.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

namespace korvex::cli {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

/// The most frames a debugged run plays, as for `korvex run`.
constexpr std::uint64_t kMaxFrames = 100'000'000;
/// The state is published at most this often while the run plays.
constexpr auto kPublishEvery = std::chrono::microseconds(1'000'000 / 60);
/// The machines whose variables each state carries, at most.
constexpr std::size_t kMaxWatched = 200;
/// A jump back by up to this many frames replays from the checkpoint, once it is in place.
/// KORVEX_DEBUG_CHECKPOINT_FRAMES sets another distance (tests use a short one).
std::uint64_t checkpoint_distance() {
    const char* text = std::getenv("KORVEX_DEBUG_CHECKPOINT_FRAMES");
    if (!text || !*text) return 10'000;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    return *end == '\0' && n > 0 ? n : 10'000;
}
/// While the run plays, the checkpoint's thread is woken once its goal is this many frames ahead,
/// so that it plays in runs of frames rather than being woken for each.
constexpr std::uint64_t kCheckpointBatch = 64;
/// Speeds: ×1/100 up to ×1000 of real time; 0 is as fast as it can.
constexpr double kMinSpeed = 0.01, kMaxSpeed = 1000.0;

/// A whole frame number from the message's `key`, within the run's bounds.
std::variant<std::uint64_t, std::string> frame_of(const Json& message, const char* key) {
    const auto it = message.find(key);
    if (it == message.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 ||
        it->get<std::uint64_t>() > kMaxFrames)
        return std::string("\"") + key + "\" must be a frame number from 0 to " + std::to_string(kMaxFrames);
    return it->get<std::uint64_t>();
}

}  // namespace

DebugReply DebugReply::error(int status, const std::string& message) {
    return {status, Json{{"error", message}}.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

DebugSession::DebugSession(const Registry& registry, std::string path, std::string text)
    : registry_(registry), path_(std::move(path)), text_(std::move(text)), checkpoint_distance_(checkpoint_distance()) {}

DebugSession::~DebugSession() { stop(); }

std::variant<DebugSession::Copy, std::vector<std::string>> DebugSession::build_copy(
    const std::vector<RecordedInput>& inputs) const {
    Copy copy;
    copy.world = std::make_unique<World>(registry_);
    // What the scene logs and traces as it loads (a component that logs as it is created) is kept
    // and handed to the recorder as frame 0, as `korvex run` hands it to its trace.
    TraceBuffer during_load;
    copy.world->set_trace(&during_load);
    const LoadResult loaded = load_scene_text(text_, path_, *copy.world);
    copy.world->set_trace(nullptr);
    std::vector<std::string> errors;
    for (const Diagnostic& d : loaded.errors) errors.push_back(d.to_string());
    if (!errors.empty()) return errors;
    for (const RecordedInput& in : inputs) copy.world->add_cue({in.frame, [in](World& w) { in.apply(w); }});
    copy.recorder = std::make_unique<RunRecorder>(*copy.world);
    during_load.replay(*copy.recorder);
    copy.world->set_trace(copy.recorder.get());
    copy.classes = capture_class_state();
    return copy;
}

std::vector<std::string> DebugSession::build_world() {
    // The new world is built before the old one goes, so that a build that fails leaves the run
    // as it was rather than without a world; it starts from the class-wide values of a fresh
    // process, and keeps them through the old world's end.
    const ClassState before = capture_class_state();
    reset_class_state();
    auto built = build_copy(inputs_);
    if (auto* errors = std::get_if<std::vector<std::string>>(&built)) {
        restore_class_state(before);
        return *errors;
    }
    Copy& copy = std::get<Copy>(built);
    const ClassState fresh = capture_class_state();
    recorder_.reset();
    world_.reset();
    restore_class_state(fresh);
    world_ = std::move(copy.world);
    recorder_ = std::move(copy.recorder);
    camera_frame_ = ~std::uint64_t{0};
    breakpoints_.forward_to(recorder_.get());
    world_->set_trace(&breakpoints_);
    breakpoints_.forget_machines();
    breakpoints_.prime(*world_);
    return {};
}

std::uint64_t DebugSession::checkpoint_goal() const {
    return world_->frame() > checkpoint_distance_ ? world_->frame() - checkpoint_distance_ : 0;
}

void DebugSession::move_checkpoint_goal(bool now) {
    const std::uint64_t goal = checkpoint_goal();
    checkpoint_target_.store(goal);
    // Woken only when it waits, and while the run plays only once there is a run of frames to play:
    // a store per frame costs the run nothing more.
    if (!now && goal < woken_at_goal_ + kCheckpointBatch && goal >= woken_at_goal_) return;
    woken_at_goal_ = goal;
    if (checkpoint_idle_.load()) {
        std::lock_guard lock(checkpoint_mutex_);
        checkpoint_wake_.notify_all();
    }
}

void DebugSession::checkpoint_main() {
    // Frames played between looks at whether the run thread wants the copy.
    constexpr int kSlice = 64;
    std::unique_lock lock(checkpoint_mutex_);
    while (!checkpoint_stop_) {
        if (checkpoint_drop_) {
            // Ended on this thread, where its class-wide values are.
            std::optional<Copy> gone = std::move(checkpoint_);
            checkpoint_.reset();
            checkpoint_drop_ = false;
            lock.unlock();
            gone.reset();
            lock.lock();
            continue;
        }
        const std::uint64_t goal = checkpoint_target_.load();
        const bool idle = checkpoint_yield_.load() || checkpoint_failed_ ||
                          // Only worth its memory once a jump from frame 0 would be longer than one from the goal.
                          (!checkpoint_ && goal == 0) ||
                          (checkpoint_ && (checkpoint_->world->frame() >= goal || checkpoint_->world->quit_requested()));
        if (idle) {
            checkpoint_idle_.store(true);
            checkpoint_wake_.wait(lock, [&] {
                if (checkpoint_stop_ || checkpoint_drop_) return true;
                if (checkpoint_yield_.load() || checkpoint_failed_) return false;
                const std::uint64_t g = checkpoint_target_.load();
                if (!checkpoint_) return g > 0;
                return checkpoint_->world->frame() < g && !checkpoint_->world->quit_requested();
            });
            checkpoint_idle_.store(false);
            continue;
        }
        if (!checkpoint_) {
            const std::uint64_t generation = checkpoint_generation_;
            const std::vector<RecordedInput> inputs = checkpoint_inputs_;
            lock.unlock();
            // As a fresh process: the class-wide values a copy ended here left are not its.
            reset_class_state();
            auto built = build_copy(inputs);
            lock.lock();
            if (std::holds_alternative<std::vector<std::string>>(built)) {
                checkpoint_failed_ = true;
                continue;
            }
            if (generation != checkpoint_generation_ || checkpoint_stop_) {
                lock.unlock();
                built = std::vector<std::string>{};  // ends the stale copy here, unlocked
                lock.lock();
                continue;
            }
            checkpoint_ = std::move(std::get<Copy>(built));
            checkpoint_frame_.store(checkpoint_->world->frame());
            continue;
        }
        World& w = *checkpoint_->world;
        for (int i = 0; i < kSlice && w.frame() < goal && !w.quit_requested() && !checkpoint_yield_.load(); ++i) {
            w.step();
            checkpoint_->recorder->frame_done();
        }
        checkpoint_->classes = capture_class_state();
        checkpoint_frame_.store(w.frame());
        if (w.frame() >= goal) {
            // The published state names the checkpoint's frame: the run thread publishes anew.
            lock.unlock();
            {
                std::lock_guard main_lock(mutex_);
                if (!stopping_)
                    work_.push_back(std::packaged_task<DebugReply()>([this] {
                        // A running run publishes often enough by itself.
                        if (mode_ == Mode::Paused) publish();
                        return DebugReply{};
                    }));
            }
            work_ready_.notify_all();
            lock.lock();
        }
    }
    // The copy ends with its thread.
    std::optional<Copy> gone = std::move(checkpoint_);
    checkpoint_.reset();
    lock.unlock();
    gone.reset();
}

std::optional<DebugSession::Copy> DebugSession::take_checkpoint(std::uint64_t frame) {
    checkpoint_yield_.store(true);
    std::optional<Copy> taken;
    {
        std::lock_guard lock(checkpoint_mutex_);
        if (checkpoint_ && !checkpoint_drop_ && checkpoint_->world->frame() <= frame) {
            taken = std::move(checkpoint_);
            checkpoint_.reset();
            ++checkpoint_generation_;
            checkpoint_frame_.store(kNoCheckpoint);
        }
        checkpoint_yield_.store(false);
    }
    checkpoint_wake_.notify_all();
    return taken;
}

void DebugSession::checkpoint_input(const RecordedInput& input) {
    checkpoint_yield_.store(true);
    {
        std::lock_guard lock(checkpoint_mutex_);
        checkpoint_inputs_ = inputs_;
        ++checkpoint_generation_;
        checkpoint_failed_ = false;
        if (checkpoint_ && checkpoint_->world->frame() > input.frame) {
            checkpoint_drop_ = true;
            checkpoint_frame_.store(kNoCheckpoint);
        } else if (checkpoint_) {
            checkpoint_->world->add_cue({input.frame, [input](World& w) { input.apply(w); }});
        }
        checkpoint_yield_.store(false);
    }
    checkpoint_wake_.notify_all();
}

std::vector<std::string> DebugSession::load() {
    auto errors = build_world();
    // Loaded on this thread; the run thread starts with the values the load left.
    loaded_classes_ = capture_class_state();
    return errors;
}

void DebugSession::start() {
    publish();
    checkpoint_inputs_ = inputs_;
    thread_ = std::thread([this] {
        restore_class_state(loaded_classes_);
        thread_main();
    });
    checkpoint_thread_ = std::thread([this] { checkpoint_main(); });
}

void DebugSession::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    work_ready_.notify_all();
    state_ready_.notify_all();
    {
        std::lock_guard lock(checkpoint_mutex_);
        checkpoint_stop_ = true;
    }
    checkpoint_wake_.notify_all();
    if (checkpoint_thread_.joinable()) checkpoint_thread_.join();
    if (thread_.joinable()) thread_.join();
    // Work handed over after the thread ended is answered here, so that no caller waits for ever.
    std::deque<std::packaged_task<DebugReply()>> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(work_);
    }
    for (auto& task : left) task();
}

bool DebugSession::stopped() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

DebugReply DebugSession::call(std::function<DebugReply()> work) {
    std::packaged_task<DebugReply()> task([this, work = std::move(work)] {
        if (stopped()) return DebugReply::error(503, "the debugger is stopping");
        DebugReply reply = work();
        // Published before the answer goes out, so that whoever reads the state after the answer
        // finds what the command did.
        publish();
        return reply;
    });
    auto answer = task.get_future();
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return DebugReply::error(503, "the debugger is stopping");
        work_.push_back(std::move(task));
    }
    work_ready_.notify_all();
    return answer.get();
}

void DebugSession::thread_main() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Work handed over is done between frames, with the lock released so that the server's
        // threads can queue more and read the state meanwhile.
        while (!work_.empty()) {
            auto task = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
        if (stopping_) break;
        if (mode_ == Mode::Paused) {
            work_ready_.wait(lock, [this] { return stopping_ || !work_.empty(); });
            continue;
        }
        if (speed_ > 0) {
            // Frame f is due at the anchor plus its frame time at this speed; a run that fell
            // behind (a slow frame, a long pause) starts counting anew instead of rushing.
            const double seconds =
                static_cast<double>(world_->frame() - anchor_frame_) * static_cast<double>(world_->delta_time()) / speed_;
            const auto due =
                anchor_time_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            const auto now = Clock::now();
            if (now < due) {
                work_ready_.wait_until(lock, due, [this] { return stopping_ || !work_.empty(); });
                continue;
            }
            if (now - due > std::chrono::milliseconds(250)) {
                anchor_time_ = now;
                anchor_frame_ = world_->frame();
            }
        }
        lock.unlock();
        bool go_on = false;
        try {
            go_on = step_frame();
        } catch (const std::exception& e) {
            // Hooks report their own failures; what reaches here (memory running out) stops the
            // run instead of the process.
            pause(std::string("the run stopped: ") + e.what());
        }
        if (!go_on || Clock::now() - published_at_ >= kPublishEvery) publish();
        lock.lock();
    }
}

bool DebugSession::step_frame() {
    world_->step();
    recorder_->frame_done();
    move_checkpoint_goal(false);
    breakpoints_.frame_done(*world_);
    ++data_version_;
    if (!breakpoints_.hits().empty()) {
        last_hits_ = breakpoints_.hits();
        breakpoints_.clear_hits();
        pause(last_hits_.size() == 1 ? "a breakpoint hit" : std::to_string(last_hits_.size()) + " breakpoints hit");
        return false;
    }
    if (world_->quit_requested()) {
        pause("the scene asked to quit at frame " + std::to_string(world_->frame()));
        return false;
    }
    if (target_ && world_->frame() >= *target_) {
        pause("reached frame " + std::to_string(world_->frame()));
        return false;
    }
    if (world_->frame() >= kMaxFrames) {
        pause("a debugged run plays at most " + std::to_string(kMaxFrames) + " frames");
        return false;
    }
    return true;
}

void DebugSession::pause(std::string why) {
    move_checkpoint_goal(true);
    mode_ = Mode::Paused;
    target_.reset();
    message_ = std::move(why);
}

void DebugSession::replay_to(std::uint64_t frame) {
    // Breakpoints do not stop a replay: the jump is to a frame the user chose.
    world_->set_trace(recorder_.get());
    while (world_->frame() < frame && !world_->quit_requested()) {
        world_->step();
        recorder_->frame_done();
    }
    breakpoints_.clear_hits();
    world_->set_trace(&breakpoints_);
    breakpoints_.forget_machines();
    breakpoints_.prime(*world_);
    ++data_version_;
    move_checkpoint_goal(true);
}

DebugReply DebugSession::back_to(std::uint64_t frame) {
    if (frame < world_->frame()) {
        if (std::optional<Copy> taken = take_checkpoint(frame)) {
            // The checkpoint is a frame of this same run: it becomes the running world, with its
            // class-wide values, and plays on from there. The world it replaces ends here, on the
            // thread it ran on.
            recorder_.reset();
            world_.reset();
            restore_class_state(taken->classes);
            world_ = std::move(taken->world);
            recorder_ = std::move(taken->recorder);
            camera_frame_ = ~std::uint64_t{0};
            breakpoints_.forward_to(recorder_.get());
            world_->set_trace(&breakpoints_);
        } else {
            const auto errors = build_world();
            if (!errors.empty()) return DebugReply::error(500, "the scene no longer builds: " + errors.front());
        }
    }
    replay_to(frame);
    mode_ = Mode::Paused;
    target_.reset();
    last_hits_.clear();
    message_ = "at frame " + std::to_string(world_->frame());
    if (world_->frame() < frame) message_ += ": the scene asked to quit there";
    return DebugReply::ok(state_json());
}

DebugReply DebugSession::add_input(RecordedInput input) {
    // Inputs are kept in frame order, those of one frame in the order given, as the input script
    // applies them.
    const auto at = std::upper_bound(inputs_.begin(), inputs_.end(), input.frame,
                                     [](std::uint64_t f, const RecordedInput& in) { return f < in.frame; });
    inputs_.insert(at, input);
    world_->add_cue({input.frame, [input](World& w) { input.apply(w); }});
    checkpoint_input(input);
    return DebugReply::ok(state_json());
}

void DebugSession::draw_camera() {
    if (!camera_width_ || camera_frame_ == world_->frame()) return;
    camera_frame_ = world_->frame();
    const auto picture = camera_picture(*world_, camera_width_, camera_height_);
    Json j = nullptr;
    if (picture) {
        j = {{"frame", world_->frame()}, {"camera", picture->camera}, {"width", camera_width_}, {"height", camera_height_}};
        if (picture->error.empty()) j["png"] = picture->png_base64;
        else j["error"] = picture->error;
    }
    std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    camera_json_ = std::move(text);
}

std::string DebugSession::camera() const {
    std::lock_guard lock(mutex_);
    return camera_json_;
}

void DebugSession::publish() {
    draw_camera();
    published_at_ = Clock::now();
    std::string text = state_json().dump(-1, ' ', false, Json::error_handler_t::replace);
    {
        std::lock_guard lock(mutex_);
        published_.json = std::move(text);
        ++published_.version;
    }
    state_ready_.notify_all();
}

DebugSession::Published DebugSession::state() const {
    std::lock_guard lock(mutex_);
    return published_;
}

DebugSession::Published DebugSession::wait_state(std::uint64_t after, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    state_ready_.wait_for(lock, timeout, [&] { return stopping_ || published_.version > after; });
    return published_;
}

Json DebugSession::state_json() const {
    Json hits = Json::array();
    for (const BreakpointHit& h : last_hits_) hits.push_back({{"id", h.id}, {"frame", h.frame}, {"what", h.what}});
    Json inputs = Json::array();
    for (const RecordedInput& in : inputs_) inputs.push_back(in.to_json());
    // The active state of every machine, by the label the page gives it (path/name), and the
    // variables of the machines the page shows.
    Json active = Json::object(), variables = Json::object();
    for (StateMachine* m : world_->machines()) {
        const State* s = m->active_state();
        std::string label = object_path(m->game_object()) + "/" + m->name();
        if (std::find(watched_.begin(), watched_.end(), label) != watched_.end()) {
            Json values = Json::object();
            for (const Variable& v : m->variables())
                values[v.name()] = Json::parse(variable_json(v).dump(-1, ' ', false, Json::error_handler_t::replace));
            variables[label] = std::move(values);
        }
        active[std::move(label)] = s ? Json(s->name()) : Json(nullptr);
    }
    return {{"frame", world_->frame()},
            {"time", world_->time()},
            {"dt", world_->delta_time()},
            {"running", mode_ == Mode::Running},
            {"speed", speed_ > 0 ? Json(speed_) : Json("max")},
            {"target", target_ ? Json(*target_) : Json(nullptr)},
            {"quit", world_->quit_requested()},
            {"message", message_},
            {"hits", hits},
            {"breakpoints", breakpoints_.list()},
            {"inputs", inputs},
            {"buttons", world_->input().declared_buttons()},
            {"active", active},
            {"variables", variables},
            {"data", data_version_},
            {"camera", camera_width_ ? Json(camera_frame_) : Json(nullptr)},
            {"checkpoint", checkpoint_frame_.load() != kNoCheckpoint ? Json(checkpoint_frame_.load()) : Json(nullptr)}};
}

DebugReply DebugSession::control(const Json& message) {
    if (!message.is_object() || !message.contains("command") || !message["command"].is_string())
        return DebugReply::error(400, "a control message is a JSON object with a \"command\" text");
    return call([this, message] { return handle(message); });
}

DebugReply DebugSession::handle(const Json& message) {
    const std::string command = message["command"].get<std::string>();
    const auto refuse_after_quit = [&]() -> std::optional<DebugReply> {
        if (world_->quit_requested())
            return DebugReply::error(409, "the scene quit at frame " + std::to_string(world_->frame()) +
                                              "; go back to an earlier frame to run again");
        return std::nullopt;
    };
    if (command == "state") return DebugReply::ok(state_json());
    if (command == "run" || command == "run_to") {
        if (auto r = refuse_after_quit()) return *r;
        target_.reset();
        if (command == "run_to") {
            auto f = frame_of(message, "frame");
            if (auto* e = std::get_if<std::string>(&f)) return DebugReply::error(400, *e);
            const std::uint64_t frame = std::get<std::uint64_t>(f);
            if (frame <= world_->frame())
                return DebugReply::error(400, "frame " + std::to_string(frame) + " is not after the current frame " +
                                                  std::to_string(world_->frame()) + "; \"back_to\" goes back");
            target_ = frame;
        }
        mode_ = Mode::Running;
        last_hits_.clear();
        message_.clear();
        anchor_time_ = Clock::now();
        anchor_frame_ = world_->frame();
        return DebugReply::ok(state_json());
    }
    if (command == "pause") {
        if (mode_ == Mode::Running) pause("paused at frame " + std::to_string(world_->frame()));
        return DebugReply::ok(state_json());
    }
    if (command == "step") {
        if (auto r = refuse_after_quit()) return *r;
        mode_ = Mode::Paused;
        target_.reset();
        last_hits_.clear();
        message_ = "stepped to frame " + std::to_string(world_->frame() + 1);
        step_frame();
        move_checkpoint_goal(true);
        return DebugReply::ok(state_json());
    }
    if (command == "speed") {
        const auto it = message.find("speed");
        if (it != message.end() && it->is_string() && *it == "max") speed_ = 0;
        else if (it != message.end() && it->is_number() && it->get<double>() >= kMinSpeed && it->get<double>() <= kMaxSpeed)
            speed_ = it->get<double>();
        else return DebugReply::error(400, "\"speed\" is \"max\" or a factor of real time from 0.01 to 1000");
        anchor_time_ = Clock::now();
        anchor_frame_ = world_->frame();
        return DebugReply::ok(state_json());
    }
    if (command == "back_to") {
        auto f = frame_of(message, "frame");
        if (auto* e = std::get_if<std::string>(&f)) return DebugReply::error(400, *e);
        // Forward is "run_to", which a pause stops; a replay runs to its end.
        if (std::get<std::uint64_t>(f) > world_->frame())
            return DebugReply::error(400, "frame " + std::to_string(std::get<std::uint64_t>(f)) +
                                              " is after the current frame " + std::to_string(world_->frame()) +
                                              "; \"run_to\" goes forward");
        return back_to(std::get<std::uint64_t>(f));
    }
    if (command == "break") {
        auto added = breakpoints_.add(message.value("breakpoint", Json()));
        if (auto* e = std::get_if<std::string>(&added)) return DebugReply::error(400, *e);
        breakpoints_.prime(*world_);
        return DebugReply::ok(state_json());
    }
    if (command == "unbreak") {
        const auto it = message.find("id");
        if (it == message.end() || !it->is_number_integer())
            return DebugReply::error(400, "\"unbreak\" needs the breakpoint's \"id\"");
        if (!breakpoints_.remove(it->get<int>())) return DebugReply::error(404, "no breakpoint " + it->dump());
        return DebugReply::ok(state_json());
    }
    if (command == "press" || command == "release" || command == "mouse" || command == "set") {
        auto in = read_input(message, *world_, world_->frame());
        if (auto* e = std::get_if<std::string>(&in)) return DebugReply::error(400, *e);
        return add_input(std::get<RecordedInput>(std::move(in)));
    }
    if (command == "snapshot") {
        int width = 320, height = 180;
        const auto it = message.find("size");
        if (it != message.end()) {
            if (!it->is_string()) return DebugReply::error(400, "\"size\" is WIDTHxHEIGHT");
            if (auto e = parse_snapshot_size(it->get<std::string>(), width, height)) return DebugReply::error(400, *e);
        }
        take_report_snapshot(*world_, *recorder_, world_->frame(), width, height);
        ++data_version_;
        return DebugReply::ok(state_json());
    }
    if (command == "watch") {
        const auto it = message.find("machines");
        if (it == message.end() || !it->is_array() || it->size() > kMaxWatched)
            return DebugReply::error(400, "\"watch\" needs \"machines\", an array of at most " +
                                              std::to_string(kMaxWatched) + " machine labels (\"path/name\")");
        std::vector<std::string> labels;
        for (const auto& label : *it) {
            if (!label.is_string()) return DebugReply::error(400, "a machine label is a text, \"path/name\"");
            labels.push_back(label.get<std::string>());
        }
        watched_ = std::move(labels);
        return DebugReply::ok(state_json());
    }
    if (command == "camera") {
        // The camera view with every published state, at a small size; "size": null turns it off.
        const auto it = message.find("size");
        if (it == message.end() || it->is_null()) {
            camera_width_ = camera_height_ = 0;
        } else {
            int width = 0, height = 0;
            if (!it->is_string()) return DebugReply::error(400, "\"size\" is WIDTHxHEIGHT, or null to stop the camera view");
            if (auto e = parse_snapshot_size(it->get<std::string>(), width, height)) return DebugReply::error(400, *e);
            if (width > 640 || height > 480)
                return DebugReply::error(400, "the camera view is at most 640x480; \"snapshot\" takes larger pictures");
            camera_width_ = width;
            camera_height_ = height;
            camera_frame_ = ~std::uint64_t{0};
        }
        return DebugReply::ok(state_json());
    }
    if (command == "export") return export_test(message);
    if (command == "object") {
        // One object as the dump shows it: its placement and its components' fields and state.
        const auto it = message.find("object");
        if (it == message.end() || !it->is_string() || it->get<std::string>().empty())
            return DebugReply::error(400, "\"object\" needs the object's name or path");
        const std::string wanted = it->get<std::string>();
        const nlohmann::ordered_json dump = world_json(*world_);
        const nlohmann::ordered_json* found = nullptr;
        for (const auto& o : dump["objects"])
            if (o["path"] == wanted) found = &o;
        if (!found)
            for (const auto& o : dump["objects"])
                if (!found && o["name"] == wanted) found = &o;
        if (!found) return DebugReply::error(404, "no object " + quote_outside(wanted));
        return DebugReply{200, found->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
    }
    return DebugReply::error(400, "unknown command " + quote_outside(command));
}

DebugReply DebugSession::export_test(const Json& message) {
    const auto it = message.find("file");
    if (it == message.end() || !it->is_string()) return DebugReply::error(400, "\"export\" needs a \"file\" name");
    TestExport request{path_, text_, it->get<std::string>(), message.value("expect", Json(nullptr))};
    auto written = write_test_export(request, *world_, inputs_);
    if (auto* e = std::get_if<ExportError>(&written)) return DebugReply::error(e->status, e->message);
    return DebugReply::ok(std::get<Json>(written));
}

DebugReply DebugSession::data() {
    return call([this] {
        using OJ = nlohmann::ordered_json;
        const OJ head{{"scene", path_},
                      {"outcome", mode_ == Mode::Running ? "running" : "paused"},
                      {"seconds", nullptr},
                      {"note", nullptr},
                      {"failures", OJ::array()},
                      {"output", ""},
                      {"expectations", OJ::array()}};
        return DebugReply{200, report_page_scene(head, recorder_->to_json() + "\n")};
    });
}

}  // namespace korvex::cli
