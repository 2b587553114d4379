#include "korvex/host/inspect/run_recorder.h"

#include <cmath>
#include <cstring>

#include "korvex/host/inspect/value_json.h"
#include "korvex/host/runtime/action.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/world.h"

namespace korvex {

namespace {

using Json = nlohmann::ordered_json;

bool numeric(const Variable& v) { return !v.is_array() && (v.kind() == Kind::Int || v.kind() == Kind::Float); }

double number_of(const Variable& v) {
    if (v.kind() == Kind::Int) return v.get<int>();
    return v.get<float>();
}

/// Equal values, NaN equal to NaN, so that a NaN that stays is not a change every frame.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || a == b; }

Json number_json(double v, Kind kind) {
    if (!std::isfinite(v)) return nullptr;
    if (kind == Kind::Int) return static_cast<int>(v);
    return float_json(static_cast<float>(v));
}

std::string type_name(const Variable& v) {
    std::string t(kind_name(v.kind()));
    if (v.is_array()) t += "[]";
    return t;
}

}  // namespace

RunRecorder::RunRecorder(World& world, RunRecordLimits limits) : world_(world), limits_(limits) {
    structure_version_ = world.scene().structure_version();
    for (const StateMachine* m : world.machines()) find(*m);
}

RunRecorder::Machine* RunRecorder::find(const StateMachine& m) {
    const ObjectRef object(&m.game_object());
    if (const auto it = by_machine_.find(&m); it != by_machine_.end()) {
        Machine& known = machines_[it->second];
        if (!known.gone && known.object == object) return &known;
        // The address of a machine that went, reused by a new one.
        by_machine_.erase(it);
    }
    if (omitted_.count(&m)) return nullptr;
    if (machines_.size() >= limits_.machines) {
        omitted_.insert(&m);
        return nullptr;
    }
    Machine& r = machines_.emplace_back();
    r.object = object;
    r.machine = &m;
    r.object_name = m.game_object().name();
    r.path = object_path(m.game_object());
    r.name = m.name();
    for (const auto& s : m.states()) {
        r.state_index.emplace(s->name(), static_cast<int>(r.states.size()));
        r.states.push_back(s->name());
        auto& names = r.actions.emplace_back();
        for (const auto& a : s->actions()) names.emplace_back(a->class_name());
        if (s.get() == m.start_state()) r.start = static_cast<int>(r.states.size()) - 1;
    }
    const auto index_of = [&r](const State* s) {
        const auto it = s ? r.state_index.find(s->name()) : r.state_index.end();
        return it == r.state_index.end() ? -1 : it->second;
    };
    for (const auto& s : m.states())
        for (const Transition& t : s->transitions())
            r.transitions.push_back({index_of(s.get()), t.event, index_of(t.target), 0});
    for (const Transition& t : m.global_transitions()) r.globals.push_back({-1, t.event, index_of(t.target), 0});
    r.visits.assign(r.states.size(), 0);
    for (const Variable& v : m.variables())
        if (numeric(v)) {
            const double value = number_of(v);
            r.series.push_back({&v, v.name(), v.kind(), {{world_.frame(), value}}, value});
        }
    by_machine_[&m] = machines_.size() - 1;
    return &r;
}

void RunRecorder::take_in_new_machines() {
    for (const StateMachine* m : world_.machines()) find(*m);
}

void RunRecorder::count_transition(Machine& m, std::string_view from, std::string_view event, std::string_view to) {
    const auto index = [&m](std::string_view name) {
        const auto it = m.state_index.find(std::string(name));
        return it == m.state_index.end() ? -2 : it->second;
    };
    const int f = index(from), t = index(to);
    for (Edge& e : m.transitions)
        if (e.from == f && e.to == t && e.event == event) {
            ++e.taken;
            return;
        }
    for (Edge& e : m.globals)
        if (e.to == t && e.event == event) {
            ++e.taken;
            return;
        }
}

void RunRecorder::record(const TraceRecord& r) {
    using Type = TraceRecord::Type;
    if ((r.type == Type::Enter || r.type == Type::Event || r.type == Type::Transition) && r.machine_component) {
        const auto& sm = static_cast<const StateMachine&>(*static_cast<const Component*>(r.machine_component));
        if (Machine* m = find(sm)) {
            if (r.type == Type::Enter) {
                const auto it = m->state_index.find(std::string(r.state));
                const int s = it == m->state_index.end() ? -1 : it->second;
                if (s >= 0) ++m->visits[s];
                if (entries_ < limits_.entries) {
                    m->entries.emplace_back(r.frame, s);
                    ++entries_;
                } else {
                    ++m->entries_omitted;
                }
            } else if (r.type == Type::Event) {
                if (events_ < limits_.events) {
                    m->events.push_back({r.frame, std::string(r.event), std::string(r.outcome), std::string(r.sender)});
                    ++events_;
                } else {
                    ++m->events_omitted;
                }
            } else {
                count_transition(*m, r.state, r.event, r.to);
            }
        }
    } else if (r.type == Type::Log) {
        if (log_.size() < limits_.log_lines)
            log_.push_back({r.frame, std::string(r.level), std::string(r.text), std::string(r.sender)});
        else ++log_omitted_;
    }
    if (next_) next_->record(r);
}

void RunRecorder::frame_done() {
    if (world_.scene().structure_version() != structure_version_) {
        structure_version_ = world_.scene().structure_version();
        take_in_new_machines();
    }
    const std::uint64_t frame = world_.frame() > 0 ? world_.frame() - 1 : 0;
    for (Machine& m : machines_) {
        if (m.gone) continue;
        if (!m.object.present()) {
            m.gone = true;
            continue;
        }
        for (Series& s : m.series) {
            const double v = number_of(*s.variable);
            if (same(v, s.last)) continue;
            s.last = v;
            if (s.points.size() < limits_.points && points_ < limits_.all_points) {
                s.points.emplace_back(frame, v);
                ++points_;
            } else {
                ++s.omitted;
            }
        }
    }
}

void RunRecorder::add_snapshot(std::uint64_t frame, std::string camera, int width, int height, std::string png_base64,
                               std::string error) {
    snapshots_.push_back({frame, std::move(camera), width, height, std::move(png_base64), std::move(error)});
}

Json RunRecorder::to_json() const {
    Json machines = Json::array();
    for (const Machine& m : machines_) {
        const bool alive = !m.gone && m.object.present();
        const StateMachine* sm = alive ? m.machine : nullptr;
        Json jm;
        jm["object"] = sm ? sm->game_object().name() : m.object_name;
        jm["path"] = sm ? object_path(sm->game_object()) : m.path;
        jm["name"] = m.name;
        jm["start"] = m.start >= 0 ? Json(m.start) : Json(nullptr);
        Json states = Json::array();
        for (std::size_t i = 0; i < m.states.size(); ++i)
            states.push_back(Json{{"name", m.states[i]}, {"actions", m.actions[i]}, {"visits", m.visits[i]}});
        jm["states"] = std::move(states);
        const auto edges = [](const std::vector<Edge>& list, bool global) {
            Json out = Json::array();
            for (const Edge& e : list) {
                Json je;
                if (!global) je["from"] = e.from;
                je["event"] = e.event;
                je["to"] = e.to >= 0 ? Json(e.to) : Json(nullptr);
                je["taken"] = e.taken;
                out.push_back(std::move(je));
            }
            return out;
        };
        jm["transitions"] = edges(m.transitions, false);
        jm["globals"] = edges(m.globals, true);
        int final_state = -1;
        if (sm && sm->started() && sm->active_state())
            if (const auto it = m.state_index.find(sm->active_state()->name()); it != m.state_index.end())
                final_state = it->second;
        jm["final"] = final_state >= 0 ? Json(final_state) : Json(nullptr);
        jm["gone"] = !alive;
        Json entries = Json::array();
        for (const auto& [frame, state] : m.entries) entries.push_back(Json::array({frame, state}));
        jm["entries"] = std::move(entries);
        jm["entries_omitted"] = m.entries_omitted;
        Json events = Json::array();
        for (const Event& e : m.events) events.push_back(Json::array({e.frame, e.event, e.outcome, e.sender}));
        jm["events"] = std::move(events);
        jm["events_omitted"] = m.events_omitted;
        Json variables = Json::array();
        const auto series_json = [](const Series& s) {
            Json points = Json::array();
            for (const auto& [frame, value] : s.points)
                points.push_back(Json::array({frame, number_json(value, s.kind)}));
            return points;
        };
        if (sm) {
            std::size_t next_series = 0;
            for (const Variable& v : sm->variables()) {
                Json jv{{"name", v.name()}, {"type", type_name(v)}, {"value", variable_json(v)}};
                if (next_series < m.series.size() && m.series[next_series].variable == &v) {
                    jv["series"] = series_json(m.series[next_series]);
                    if (m.series[next_series].omitted) jv["series_omitted"] = m.series[next_series].omitted;
                    ++next_series;
                }
                variables.push_back(std::move(jv));
            }
        } else {
            // The machine went with its object: its numeric variables as last seen.
            for (const Series& s : m.series)
                variables.push_back(Json{{"name", s.name},
                                         {"type", std::string(kind_name(s.kind))},
                                         {"value", number_json(s.last, s.kind)},
                                         {"series", series_json(s)}});
        }
        jm["variables"] = std::move(variables);
        machines.push_back(std::move(jm));
    }
    Json log = Json::array();
    for (const LogEntry& l : log_) log.push_back(Json::array({l.frame, l.level, l.text, l.sender}));
    Json snapshots = Json::array();
    for (const Snapshot& s : snapshots_) {
        Json js{{"frame", s.frame}, {"camera", s.camera}, {"width", s.width}, {"height", s.height}};
        if (s.error.empty()) js["png"] = s.png;
        else js["error"] = s.error;
        snapshots.push_back(std::move(js));
    }
    return Json{{"frames", world_.frame()},
                {"dt", float_json(world_.delta_time())},
                {"machines", std::move(machines)},
                {"machines_omitted", omitted_.size()},
                {"log", std::move(log)},
                {"log_omitted", log_omitted_},
                {"snapshots", std::move(snapshots)}};
}

}  // namespace korvex
