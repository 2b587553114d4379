#include "korvex/host/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "korvex/host/backends/default_services.h"
#include "korvex/host/particles/particle_scene.h"
#include "korvex/host/physics/physics_scene.h"
#include "korvex/host/render/camera.h"
#include "korvex/host/runtime/action.h"
#include "korvex/host/runtime/event_routing.h"
#include "korvex/host/runtime/scene_random.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/scene/scene_access.h"
#include "korvex/host/services/memory_budget.h"
#include "korvex/host/services/memory_statistics.h"

namespace korvex {

std::string WorldSettings::problem() const {
    const auto time_step = [](const char* name, float value) -> std::string {
        // Also refuses NaN, which compares false both ways.
        if (value >= kMinTimeStep && value <= kMaxTimeStep) return {};
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s must be from %g to %g seconds, got %g", name, static_cast<double>(kMinTimeStep),
                      static_cast<double>(kMaxTimeStep), static_cast<double>(value));
        return buf;
    };
    if (std::string p = time_step("delta_time", delta_time); !p.empty()) return p;
    if (std::string p = time_step("fixed_delta_time", fixed_delta_time); !p.empty()) return p;
    if (max_fixed_steps_per_frame < 1 || max_fixed_steps_per_frame > kMaxFixedStepsPerFrame)
        return "max_fixed_steps_per_frame must be from 1 to " + std::to_string(kMaxFixedStepsPerFrame) + ", got " +
               std::to_string(max_fixed_steps_per_frame);
    for (const auto& [name, pixels] : {std::pair{"screen_width", screen_width}, std::pair{"screen_height", screen_height}})
        if (pixels < 1 || pixels > kMaxScreenSize)
            return std::string(name) + " must be from 1 to " + std::to_string(kMaxScreenSize) + " pixels, got " +
                   std::to_string(pixels);
    for (const auto& [name, factor] :
         {std::pair{"render_width_factor", render_width_factor}, std::pair{"render_height_factor", render_height_factor}})
        if (!RenderBuffers::in_range(factor)) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s must be from %g to 1, got %g", name,
                          static_cast<double>(RenderBuffers::kMinFactor), static_cast<double>(factor));
            return buf;
        }
    if (sleep_timeout < kSleepSystemSetting)
        return "sleep_timeout must be seconds (0 or more), -1 (never sleeps) or -2 (the system setting), got " +
               std::to_string(sleep_timeout);
    if (android_player_class.empty()) return "android_player_class must name a Java class";
    if (max_memory < MemoryBudget::kMinLimit)
        return "max_memory must be at least " + describe_bytes(MemoryBudget::kMinLimit) + ", got " +
               describe_bytes(max_memory);
    return {};
}

namespace {
const WorldSettings& checked(const WorldSettings& settings) {
    if (std::string p = settings.problem(); !p.empty()) throw std::invalid_argument("world settings: " + p);
    return settings;
}
}  // namespace

World::World(const Registry& registry, WorldSettings settings)
    : registry_(&registry), settings_(checked(settings)), scene_(*this, *this) {
    set_default_services(services_, *this, log_);
    // What the frame loop and the behaviours share through the table; a host may put its own there.
    services_.set_default<Input>([] { return std::make_unique<Input>(); });
    services_.set_default<DebugLines>([] { return std::make_unique<DebugLines>(); });
    services_.set_default<RenderBuffers>(
        [this] { return std::make_unique<RenderBuffers>(settings_.render_width_factor, settings_.render_height_factor); });
    services_.set_default<SleepTimeout>([this] { return std::make_unique<SleepTimeout>(settings_.sleep_timeout); });
    services_.set_default<MemoryBudget>([this] {
        // Reads the table's memory statistics when a host set or used them, else its own.
        std::shared_ptr<MemoryStatistics> own = make_default_memory_statistics();
        return std::make_unique<MemoryBudget>(settings_.max_memory, [this, own] {
            const MemoryStatistics* table = services_.find<MemoryStatistics>();
            return (table ? table : own.get())->allocated_bytes();
        });
    });
    services_.set_default<PhysicsScene>(
        [this] { return std::make_unique<PhysicsScene>(scene_, services_.get<PhysicsWorld>(), *this); });
    services_.set_default<ParticleScene>(
        [this] { return std::make_unique<ParticleScene>(*this, [this]() -> PhysicsQueries& { return physics(); }); });
    services_.set_default<SceneRandom>([this] { return std::make_unique<SceneRandom>(settings_.seed); });
    services_.set_default<CameraList>([] { return std::make_unique<CameraList>(); });
    routines_.set_failure_handler(
        [this](const void*, const std::string& context, std::exception_ptr failure) { report_unhandled(context, failure); });
}

World::~World() = default;

void World::set_settings(WorldSettings settings) {
    const WorldSettings& s = checked(settings);
    const bool factors_changed =
        s.render_width_factor != settings_.render_width_factor || s.render_height_factor != settings_.render_height_factor;
    const bool sleep_changed = s.sleep_timeout != settings_.sleep_timeout;
    settings_ = s;
    if (factors_changed)
        services_.get<RenderBuffers>() = RenderBuffers(settings_.render_width_factor, settings_.render_height_factor);
    if (sleep_changed) services_.get<SleepTimeout>().set(settings_.sleep_timeout);
    if (auto* random = services_.find<SceneRandom>(); random && random->seed() != settings_.seed)
        random->reseed(settings_.seed);
    if (auto* budget = services_.find<MemoryBudget>()) budget->set_limit(settings_.max_memory);
}

int World::sleep_timeout() const { return services_.get<SleepTimeout>().get(); }

void World::set_sleep_timeout(int timeout) { services_.get<SleepTimeout>().set(timeout); }

void World::resize_render_buffers(float width_factor, float height_factor) {
    for (const std::string& note : services_.get<RenderBuffers>().resize(width_factor, height_factor)) log_.warning(note);
}

namespace {
/// Writes each log line to the world's trace as a "log" record, stamped with the frame.
class TraceLogSink final : public LogSink {
public:
    explicit TraceLogSink(const World& world) : world_(world) {}
    void write(const LogLine& line) override {
        TraceRecord r;
        r.type = TraceRecord::Type::Log;
        r.level = to_string(line.level);
        r.text = line.text;
        world_.emit(r);
    }

private:
    const World& world_;
};
}  // namespace

void World::set_trace(TraceSink* sink) {
    trace_ = sink;
    if (sink && !trace_log_) {
        trace_log_ = std::make_shared<TraceLogSink>(*this);
        log_.add_sink(trace_log_);
    } else if (!sink && trace_log_) {
        log_.remove_sink(trace_log_.get());
        trace_log_.reset();
    }
}

void World::emit_with_sender(TraceRecord& record) const {
    if (!record.sender.empty() || !trace_->wants_senders()) {
        trace_->record(record);
        return;
    }
    const bool object_only = record.type == TraceRecord::Type::Log;
    std::string sender;
    if (const Component* c = running_component()) {
        if (object_only) {
            record.sender = scene_.cached_path(c->game_object());
        } else if (const auto* machine = dynamic_cast<const StateMachine*>(c)) {
            // The machine keeps its senders' texts: a sender that sends often is written once.
            record.sender = machine->sender_text(machine->running_action());
        } else {
            sender = "[" + scene_.cached_path(c->game_object()) + "] ";
            sender += c->class_name();
            record.sender = sender;
        }
    } else if (const std::string* routine = routines_.running_context(); routine && !object_only) {
        record.sender = *routine;
    }
    trace_->record(record);
}

PhysicsQueries& World::physics() { return services_.get<PhysicsScene>(); }

void World::draw_line(Vector3 origin, Vector3 vector, Color color, float duration) {
    if (!(duration > 0.0f)) duration = 0.0f;
    const DebugLine& line = services_.get<DebugLines>().add(DebugLine{origin, vector, color, duration, time_});
    if (!trace_) return;
    TraceRecord r;
    r.type = TraceRecord::Type::Line;
    r.line = &line;
    emit(r);
}

std::unique_ptr<Component> World::create_component(std::string_view class_name) const {
    return registry_->create_component(class_name);
}

void World::report_unhandled(std::string_view where, std::exception_ptr failure) {
    std::string what;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    std::string line = "unhandled exception in ";
    line += where;
    line += ": ";
    line += what;
    log_.exception(line);
}

void World::rebuild_pass_list() {
    static constexpr unsigned kListPass[kPassLists] = {kAllPasses,     kFixedStepPass, kUpdatePass,
                                                       kAnimationPass, kLatePass,      kInterfacePass};
    for (auto& list : pass_lists_) list.clear();
    for (GameObject* g : scene_.objects())
        for (const auto& c : g->components()) {
            const PassEntry e{c.get(), SceneAccess::slot(*g), SceneAccess::generation(*g)};
            const unsigned passes = c->passes();
            pass_lists_[kEveryComponent].push_back(e);
            for (std::size_t l = kFixedStepList; l < kPassLists; ++l)
                if (passes & kListPass[l]) pass_lists_[l].push_back(e);
        }
    pass_list_version_ = scene_.structure_version();
}

namespace {
/// How many entries ahead a pass asks for a component's memory.
constexpr std::size_t kPrefetchAhead = 8;
}  // namespace

template <bool Started, class F>
void World::for_each_live_component(PassList which, F&& f) {
    // The passes walk flat lists in scene order instead of every object's component list, so
    // that a visit reads the component alone, and a component that takes no part in a pass is not
    // visited in it. Components attached during a pass are not in the lists, but they have not
    // had their start hook and would be skipped anyway; a component whose object was destroyed
    // during the pass reads as none. A live component's object is active: deactivation takes the
    // live flag away from its components before any hook returns.
    if (pass_depth_ == 0 && pass_list_version_ != scene_.structure_version()) rebuild_pass_list();
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } depth(pass_depth_);
    const std::vector<PassEntry>& list = pass_lists_[which];
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The components lie apart on the heap and most hooks are short, so the visit would wait
        // on each component's first cache line in turn; asking for it a few entries ahead overlaps
        // those waits. A prefetch never faults, even for an entry that is gone by then.
        if (i + kPrefetchAhead < count) {
            // Two lines: the base and the first fields of the class (a state machine's hot ones).
            const char* ahead = reinterpret_cast<const char*>(list[i + kPrefetchAhead].component);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        const PassEntry e = list[i];
        // Entries are checked against the slot table only once the scene changed under the list.
        if (scene_.structure_version() != pass_list_version_ && !scene_.resolve(e.slot, e.generation)) continue;
        Component& c = *e.component;
        if (SceneAccess::live(c) && SceneAccess::started(c) == Started) f(c);
    }
}

void World::step() {
    // 1. Input script entries for this frame.
    for (auto& cue : cues_)
        if (cue.frame == frame_ && cue.apply) cue.apply(*this);

    // 2. Start hooks of components that have not had their first frame. Only a component that
    // went live can need one, so the pass is skipped while none did.
    if (start_due_) {
        start_due_ = false;
        for_each_live_component<false>(kEveryComponent, [&](Component& c) {
            SceneAccess::mark_started(c);
            call_hook(c, "start", [&] { c.on_start(); });
        });
    }

    // 3. Fixed steps: one for each whole fixed step in the accumulated time, at most
    // max_fixed_steps_per_frame. The whole steps beyond that are dropped at once and the fraction
    // of a step is kept, so that a long frame costs no more than the cap.
    fixed_accumulator_ += static_cast<double>(settings_.delta_time);
    const double fixed = static_cast<double>(settings_.fixed_delta_time);
    for (int steps = 0; fixed_accumulator_ + 1e-9 >= fixed; ++steps) {
        if (steps >= settings_.max_fixed_steps_per_frame) {
            fixed_accumulator_ = std::fmod(fixed_accumulator_, fixed);
            if (fixed_accumulator_ + 1e-9 >= fixed) fixed_accumulator_ -= fixed;
            break;
        }
        fixed_accumulator_ -= fixed;
        if (physics_) physics_->step(settings_.fixed_delta_time);
        // Particle systems, after the physics step (colliders where it left them), before the hooks.
        fixed_steppers_.run([&](FixedStepper& s) { s.fixed_step(settings_.fixed_delta_time); });
        for_each_live_component<true>(kFixedStepList,
                                      [&](Component& c) { call_hook(c, "fixed-step", [&] { c.on_fixed_update(); }); });
    }

    // 4. Per-frame hooks.
    for_each_live_component<true>(kUpdateList, [&](Component& c) { call_hook(c, "per-frame", [&] { c.on_update(); }); });

    // 5. Routines, then the animation players: clip time moves on by this frame's step, so that a
    // clip played in a per-frame hook or a routine advances (and fires its events) in this frame.
    routines_.run(time_);
    for_each_live_component<true>(kAnimationList, [&](Component& c) { call_hook(c, "animation", [&] { c.on_animate(); }); });

    // 6. Late hooks, then the interface pass.
    for_each_live_component<true>(kLateList, [&](Component& c) { call_hook(c, "late", [&] { c.on_late_update(); }); });
    for_each_live_component<true>(kInterfaceList, [&](Component& c) { call_hook(c, "interface", [&] { c.on_gui(); }); });

    // 7. Pollers.
    // A poller may add or remove pollers (the one rule of HookList).
    pollers_.run([&](FramePoller& p) {
        try {
            p.poll();
        } catch (...) {
            report_unhandled("frame poller", std::current_exception());
        }
    });

    // 8. Deferred destroys; the frame ends.
    scene_.flush_destroyed();
    services_.get<Input>().end_frame();
    ++frame_;
    time_ = static_cast<double>(frame_) * static_cast<double>(settings_.delta_time);
    if (DebugLines* lines = services_.find<DebugLines>()) lines->expire(time_);
}

void World::run(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames && !quit_requested_; ++i) step();
}

std::vector<StateMachine*> World::machines() const { return machines_in(scene_); }

void World::broadcast(std::string_view event) { router_.broadcast(scene_, event); }

bool World::send_event_to(GameObject& object, std::string_view event, std::string_view machine) {
    return router_.send_event_to(object, event, machine);
}

void World::notify_pause(bool paused) {
    input().set_paused(paused);
    for_each_live_component<true>(kEveryComponent,
                                  [&](Component& c) { call_hook(c, "pause", [&] { c.on_application_pause(paused); }); });
}

void World::notify_focus(bool focused) {
    input().set_focused(focused);
    for_each_live_component<true>(kEveryComponent,
                                  [&](Component& c) { call_hook(c, "focus", [&] { c.on_application_focus(focused); }); });
}

void World::notify_quit() {
    for_each_live_component<true>(kEveryComponent,
                                  [&](Component& c) { call_hook(c, "quit", [&] { c.on_application_quit(); }); });
    quit_requested_ = true;
}

void World::add_cue(FrameCue cue) { cues_.push_back(std::move(cue)); }

}  // namespace korvex
