#pragma once
// What the scene graph asks of the engine that runs it: hook calls that report what they throw,
// routines, frame time, components by class name, word that the start pass has work, the
// world's services and the trace. The world implements it; the scene, and the components of engine modules
// (Component::host()), reach the engine only through here, never through world.h.

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "korvex/host/core/routine_scheduler.h"
#include "korvex/host/core/trace.h"
#include "korvex/host/services/service_table.h"

namespace korvex {

class Component;

class SceneHost {
public:
    virtual RoutineScheduler& routines() = 0;
    /// Frame time in seconds at the start of the current frame.
    virtual double time() const = 0;
    /// The frame time step in seconds.
    virtual float delta_time() const = 0;
    /// A new component of the registered class `class_name`; nullptr when there is none.
    virtual std::unique_ptr<Component> create_component(std::string_view class_name) const = 0;
    /// Logs a failure caught at a hook boundary as an unhandled exception line.
    virtual void report_unhandled(std::string_view where, std::exception_ptr failure) = 0;
    /// A component went live since the start pass last ran, so it may need its start hook.
    virtual void component_went_live() = 0;
    /// The world's services (physics, web, preferences, clock, ...).
    virtual ServiceTable& services() = 0;
    /// The trace sink; nullptr when nothing is traced.
    virtual TraceSink* trace() const = 0;
    /// Stamps the record with the frame, the time and its sender and hands it to the trace sink, if
    /// there is one. Taken by reference: a record is a few hundred bytes, and one is emitted for
    /// every state entry, event and transition while anything traces.
    virtual void emit(TraceRecord& record) const = 0;

    /// Runs a component hook, catching and reporting what it throws.
    template <class F>
    void call_hook(Component& c, std::string_view hook, F&& f);
    /// The component whose hook runs now (the innermost one), nullptr between hooks: the trace
    /// names it as the sender of events and log lines.
    const Component* running_component() const { return running_component_; }
    /// Marks `c` as running for the scope: for work done on behalf of a component outside its own
    /// hooks, such as a machine handling at once an event that another one sent.
    class RunningScope {
    public:
        RunningScope(SceneHost& host, const Component& c) : host_(host), outer_(host.running_component_) {
            host.running_component_ = &c;
        }
        ~RunningScope() { host_.running_component_ = outer_; }
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;

    private:
        SceneHost& host_;
        const Component* outer_;
    };
    /// `hook` " hook of " the class " on \"" the object's path "\"", for unhandled-exception lines.
    static std::string component_context(const Component& c, std::string_view hook);

protected:
    ~SceneHost() = default;

private:
    const Component* running_component_ = nullptr;
};

template <class F>
void SceneHost::call_hook(Component& c, std::string_view hook, F&& f) {
    const RunningScope running(*this, c);
    try {
        f();
    } catch (...) {
        report_unhandled(component_context(c, hook), std::current_exception());
    }
}

}  // namespace korvex
