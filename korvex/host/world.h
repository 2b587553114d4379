#pragma once
// The headless engine: the scene, frame time, services and the frame loop. Frame order:
//   1. input script for this frame    5. routines, then animation players
//   2. start hooks of new components  6. late hooks, then the interface pass
//   3. fixed steps (physics,          7. frame pollers (web requests)
//      particles, hooks)
//   4. per-frame hooks                8. deferred destroys; time advances
// See docs/runtime.md.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/host/core/log.h"
#include "korvex/host/core/routine_scheduler.h"
#include "korvex/host/core/trace.h"
#include "korvex/host/input.h"
#include "korvex/host/render/debug_lines.h"
#include "korvex/host/render/render_buffers.h"
#include "korvex/host/runtime/action_log.h"
#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/runtime/event_routing.h"
#include "korvex/host/runtime/registry.h"
#include "korvex/host/runtime/runtime_host.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/services/clock.h"
#include "korvex/host/services/frame_hooks.h"
#include "korvex/host/services/platform.h"
#include "korvex/host/services/preference_store.h"
#include "korvex/host/services/service_table.h"
#include "korvex/host/services/web_service.h"
#include "korvex/host/services/world_settings.h"

namespace korvex {

class PhysicsQueries;
class StateMachine;
class World;

/// Something scheduled for a frame: input-script entries and the like.
struct FrameCue {
    std::uint64_t frame;
    std::function<void(World&)> apply;
};

class World final : public FrameHooks, public BehaviourHost {
public:
    /// Throws std::invalid_argument when a setting is out of range (WorldSettings::problem).
    explicit World(const Registry& registry, WorldSettings settings = {});
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    const Registry& registry() const override { return *registry_; }
    Scene& scene() override { return scene_; }
    Log& log() override { return log_; }
    ActionLog& action_log() override { return action_log_; }
    RoutineScheduler& routines() override { return routines_; }

    const WorldSettings& settings() const override { return settings_; }
    FrameHooks& frame_hooks() override { return *this; }
    /// Throws std::invalid_argument when a setting is out of range (WorldSettings::problem). New
    /// render-buffer factors in the settings resize the buffers to them.
    void set_settings(WorldSettings settings);

    /// The scalable render buffers (a service of the table): their factors, from the settings
    /// until resized.
    const RenderBuffers& render_buffers() const { return services_.get<RenderBuffers>(); }
    void resize_render_buffers(float width_factor, float height_factor) override;
    /// The screen's sleep time-out now (the SleepTimeout service): seconds, kSleepNever or
    /// kSleepSystemSetting; starts at the settings' value, and a new value there sets it again.
    int sleep_timeout() const;
    /// Throws std::invalid_argument below kSleepSystemSetting.
    void set_sleep_timeout(int timeout);
    /// Frames completed so far; the frame being run during a step.
    std::uint64_t frame() const override { return frame_; }
    /// Frame time in seconds at the start of the current frame.
    double time() const override { return time_; }
    float delta_time() const override { return settings_.delta_time; }
    float fixed_delta_time() const { return settings_.fixed_delta_time; }

    /// Runs one frame.
    void step();
    /// Runs `frames` frames, stopping early when a quit was requested.
    void run(std::uint64_t frames);
    /// Set by the application's quit notification; the runner stops after the frame.
    bool quit_requested() const { return quit_requested_; }

    // Events.
    /// Every running state machine handles the event, in scene order.
    void broadcast(std::string_view event) override;
    /// The first running machine on `object` (or the one named `machine`) handles the event;
    /// false when there is none.
    bool send_event_to(GameObject& object, std::string_view event, std::string_view machine = {}) override;
    /// The shared event data slot; a receiving machine copies it when it handles its next event.
    Vector3& event_data() override { return event_data_; }
    ObjectRef& event_object() override { return event_object_; }
    /// Every state machine of live objects, in scene order.
    std::vector<StateMachine*> machines() const;

    // Application notifications, delivered to every component of active objects.
    void notify_pause(bool paused);
    void notify_focus(bool focused);
    void notify_quit();

    /// The world's services, one per interface type. Each has a default made at first use
    /// (backends/default_services.h): libcurl for the web, in-memory SQLite for the preference
    /// stores, the clock and the device locale of the environment through ICU (or of the settings
    /// a run pinned), the allocator's memory statistics. A host replaces them before the scene runs.
    ServiceTable& services() override { return services_; }
    const ServiceTable& services() const { return services_; }
    // Setters for the services that the host's own actions use (the shorthands that read them come
    // from BehaviourHost).
    void set_web(std::unique_ptr<WebService> web) { services_.set(std::move(web)); }
    void set_preferences(std::unique_ptr<PreferenceStore> store) { services_.set(std::move(store)); }
    void set_checked_preferences(std::unique_ptr<ChecksummedPreferenceStore> store) { services_.set(std::move(store)); }
    void set_clock(std::unique_ptr<Clock> clock) { services_.set(std::move(clock)); }
    /// Ray casts and sphere overlaps against the scene's colliders (physics/physics_scene.h, on the
    /// PhysicsWorld service: Bullet by default). Made at first use.
    PhysicsQueries& physics() override;

    void draw_line(Vector3 origin, Vector3 vector, Color color, float duration = 0.0f) override;
    /// The DebugLines service.
    const DebugLines& debug_lines() const { return services_.get<DebugLines>(); }

    // Frame hooks for services.
    void add_poller(FramePoller* poller) override { pollers_.add(poller); }
    void remove_poller(FramePoller* poller) override { pollers_.remove(poller); }
    void set_physics(PhysicsStepper* physics) override { physics_ = physics; }
    void add_fixed_stepper(FixedStepper* stepper) override { fixed_steppers_.add(stepper); }
    void remove_fixed_stepper(FixedStepper* stepper) override { fixed_steppers_.remove(stepper); }
    void add_cue(FrameCue cue);
    /// Sends trace records to `sink` (nullptr: none); log lines go there too, as "log" records.
    void set_trace(TraceSink* sink);
    TraceSink* trace() const override { return trace_; }
    void emit(TraceRecord& record) const override {
        if (!trace_) return;
        record.frame = frame_;
        record.time = time_;
        if (record.type == TraceRecord::Type::Event || record.type == TraceRecord::Type::Log) emit_with_sender(record);
        else trace_->record(record);
    }

    /// Logs a failure caught at a hook boundary as an unhandled exception line.
    void report_unhandled(std::string_view where, std::exception_ptr failure) override;
    // call_hook() and component_context() come from SceneHost.

private:
    /// Frame hooks of one kind, in the order added. One rule for changes while the list runs:
    /// removal only clears the slot (the list is compacted once the run is over), and hooks added
    /// during a run wait for the next one.
    template <class Hook>
    class HookList {
    public:
        void add(Hook* hook) { hooks_.push_back(hook); }
        void remove(Hook* hook) {
            if (running_) std::replace(hooks_.begin(), hooks_.end(), hook, static_cast<Hook*>(nullptr));
            else std::erase(hooks_, hook);
        }
        template <class F>
        void run(F&& f) {
            struct Running {
                HookList& list;
                explicit Running(HookList& l) : list(l) { ++list.running_; }
                ~Running() {
                    if (--list.running_ == 0) std::erase(list.hooks_, nullptr);
                }
            } running(*this);
            const std::size_t count = hooks_.size();
            for (std::size_t i = 0; i < count; ++i)
                if (Hook* hook = hooks_[i]) f(*hook);
        }

    private:
        std::vector<Hook*> hooks_;
        int running_ = 0;
    };

    /// Names what runs now (TraceRecord::sender) on the record and hands it on.
    void emit_with_sender(TraceRecord& record) const;
    std::unique_ptr<Component> create_component(std::string_view class_name) const override;
    void component_went_live() override { start_due_ = true; }
    /// A component and its object, as the frame passes visit them.
    struct PassEntry {
        Component* component;
        std::uint32_t slot;
        std::uint32_t generation;
    };
    /// The component lists the passes walk: every component, or those taking part in one pass.
    enum PassList : std::size_t {
        kEveryComponent,
        kFixedStepList,
        kUpdateList,
        kAnimationList,
        kLateList,
        kInterfaceList,
        kPassLists
    };
    /// Visits the live components of a list that have (Started) or have not yet had their start hook.
    template <bool Started, class F>
    void for_each_live_component(PassList list, F&& f);
    void rebuild_pass_list();

    const Registry* registry_;
    WorldSettings settings_;
    Log log_;
    ActionLog action_log_;
    RoutineScheduler routines_;
    // Before the services, so that a service that polls can remove itself when it is destroyed.
    HookList<FramePoller> pollers_;
    HookList<FixedStepper> fixed_steppers_;  // before the services too, which remove themselves
    ServiceTable services_;
    Scene scene_;  // after the services its components use, so it is destroyed first
    std::vector<FrameCue> cues_;
    PhysicsStepper* physics_ = nullptr;
    TraceSink* trace_ = nullptr;
    /// Hands log lines to the trace while there is one.
    std::shared_ptr<LogSink> trace_log_;
    Vector3 event_data_;
    ObjectRef event_object_;
    EventRouter router_{event_data_, event_object_};
    std::uint64_t frame_ = 0;
    double time_ = 0.0;
    double fixed_accumulator_ = 0.0;
    bool quit_requested_ = false;
    /// A component went live since the start pass last ran, so it may need its start hook.
    bool start_due_ = true;
    /// Components in scene order, per pass, as of pass_list_version_ of the scene's structure.
    std::vector<PassEntry> pass_lists_[kPassLists];
    std::uint64_t pass_list_version_ = ~std::uint64_t{0};
    /// Passes under way (a hook may run a nested one); the list is only rebuilt outside them.
    int pass_depth_ = 0;
};

}  // namespace korvex
