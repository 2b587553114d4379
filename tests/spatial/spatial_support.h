#pragma once
// What the spatial tests share: a registry with the host's and this subsystem's classes, and a
// fixture that builds a world on a real Bullet physics scene with boxes, cameras and machines.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/behaviour_world.h"
#include "korvex/host/physics/collider.h"
#include "korvex/host/render/camera.h"
#include "korvex/spatial/register_spatial.h"

namespace korvex::test {

inline const Registry& spatial_registry() { return suite_registry<register_spatial>(); }

/// Keeps the events machines receive as "NAME outcome", and the debug lines drawn, in order.
class EventTrace final : public TraceSink {
public:
    void record(const TraceRecord& r) override {
        if (r.type == TraceRecord::Type::Event) events.push_back(std::string(r.event) + " " + std::string(r.outcome));
        if (r.type == TraceRecord::Type::Line && r.line) lines.push_back(*r.line);
    }
    std::vector<std::string> events;
    std::vector<DebugLine> lines;
};

/// A world of its own per case (frames count from 0), on an 800 x 400 screen, with the log captured
/// and the events traced.
class SpatialWorld : public BehaviourWorld {
protected:
    SpatialWorld() : BehaviourWorld(spatial_registry(), screen()) { trace_into(&trace_); }

    World& make_world(WorldSettings settings = screen()) {
        trace_.events.clear();
        trace_.lines.clear();
        return BehaviourWorld::make_world(settings);
    }

    GameObject& object(const std::string& name, Vector3 position = {}, int layer = 0) {
        GameObject& g = world_->scene().create(name);
        g.transform().set_position(position);
        g.set_layer(layer);
        return g;
    }
    GameObject& box(const std::string& name, Vector3 position, Vector3 size = {1, 1, 1}, int layer = 0) {
        GameObject& g = object(name, position, layer);
        g.add_component<BoxCollider>().set_size(size);
        return g;
    }
    /// At `position`, looking along +Z.
    Camera& camera(const std::string& name, Vector3 position = {}, bool main = true) {
        auto& c = object(name, position).add_component<Camera>();
        c.is_main = main;
        return c;
    }
    StateMachine& machine(const std::string& object_name = "Obj") {
        auto& m = object(object_name).add_component<StateMachine>();
        m.set_name("M");
        return m;
    }
    static Variable& variable(StateMachine& m, const std::string& name, Scalar value) {
        Variable& v = m.add_variable(Variable(name, kind_of(value)));
        v.set_value(std::move(value));
        return v;
    }

    static WorldSettings screen() { return {.screen_width = 800, .screen_height = 400}; }
    EventTrace trace_;
};

}  // namespace korvex::test
