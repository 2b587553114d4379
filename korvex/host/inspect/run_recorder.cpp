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

// Only single ints and floats get a series over time; other variables appear in the output with
// their final value alone.
bool numeric(const Variable& v) { return !v.is_array() && (v.kind() == Kind::Int || v.kind() == Kind::Float); }

// Expects a variable that numeric() accepts, since any kind but Int is read as a float.
double number_of(const Variable& v) {
    if (v.kind() == Kind::Int) return v.get<int>();
    return v.get<float>();
}

/// Equal values, NaN equal to NaN, so that a NaN that stays is not a change every frame.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || a == b; }

// JSON has no number for NaN or infinity, so they become null. A float was widened to double for
// storage, so casting it back here restores the same value.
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
    watch_live_series();
}

void RunRecorder::watch_live_series() {
    watched_.clear();
    for (std::size_t mi = 0; mi < machines_.size(); ++mi) {
        Machine& m = machines_[mi];
        if (m.gone) continue;
        for (std::size_t si = 0; si < m.series.size(); ++si)
            watched_.push_back({m.series[si].variable, m.series[si].last, static_cast<std::uint32_t>(mi),
                                static_cast<std::uint32_t>(si), m.series[si].kind == Kind::Int});
    }
    watched_machines_ = machines_.size();
}

RunRecorder::Machine* RunRecorder::find(const StateMachine& m) {
    // Records come in runs from one machine; while no object came or went, the one found last is
    // still the record of the machine at that address.
    if (&m == last_machine_ && last_version_ == world_.scene().structure_version()) return &machines_[last_index_];
    Machine* found = find_slow(m);
    if (found) {
        last_machine_ = &m;
        last_index_ = static_cast<std::size_t>(found - machines_.data());
        last_version_ = world_.scene().structure_version();
    }
    return found;
}

RunRecorder::Machine* RunRecorder::find_slow(const StateMachine& m) {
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

// Ids are positions in names_, given in order of first use: if "GO" is the first text it gets 0,
// and each later "GO" gives 0 again. Events and log lines then hold small numbers in place of
// repeated strings.
std::uint32_t RunRecorder::name_id(std::string_view text) {
    if (const auto it = name_ids_.find(text); it != name_ids_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(names_.size());
    name_ids_.emplace(names_.emplace_back(text), id);
    return id;
}

int RunRecorder::state_of(const Machine& m, std::string_view name) {
    // The names of a small machine are searched in order: they sit together, where a hash table's
    // nodes of a machine seen once in many frames are each a miss of the cache.
    if (m.states.size() <= kSearchedStates) {
        for (std::size_t i = 0; i < m.states.size(); ++i)
            if (m.states[i] == name) return static_cast<int>(i);
        return -1;
    }
    const auto it = m.state_index.find(name);
    return it == m.state_index.end() ? -1 : it->second;
}

void RunRecorder::count_transition(Machine& m, std::string_view from, std::string_view event, std::string_view to) {
    const auto index = [&m](std::string_view name) {
        const int i = state_of(m, name);
        return i < 0 ? -2 : i;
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
                const int s = state_of(*m, r.state);
                if (s >= 0) ++m->visits[s];
                if (entries_ < limits_.entries) {
                    m->entries.emplace_back(r.frame, s);
                    ++entries_;
                } else {
                    ++m->entries_omitted;
                }
            } else if (r.type == Type::Event) {
                if (events_ < limits_.events) {
                    m->events.push_back({r.frame, name_id(r.event), name_id(r.outcome), name_id(r.sender)});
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
            log_.push_back({r.frame, name_id(r.level), name_id(r.sender), std::string(r.text)});
        else ++log_omitted_;
    }
    if (next_) next_->record(r);
}

void RunRecorder::frame_done() {
    // Objects only go, and machines only come, when the scene's structure changes: the list of
    // variables to read is checked then, not every frame.
    if (world_.scene().structure_version() != structure_version_) {
        structure_version_ = world_.scene().structure_version();
        take_in_new_machines();
        for (Machine& m : machines_)
            if (!m.gone && !m.object.present()) m.gone = true;
        watch_live_series();
    } else if (machines_.size() != watched_machines_) {
        watch_live_series();  // a machine first met in a trace record
    }
    const std::uint64_t frame = world_.frame() > 0 ? world_.frame() - 1 : 0;
    for (Watched& w : watched_) {
        const double v =
            w.is_int ? static_cast<double>(w.variable->get<int>()) : static_cast<double>(w.variable->get<float>());
        if (same(v, w.last)) continue;
        w.last = v;
        Series& s = machines_[w.machine].series[w.series];
        s.last = v;
        if (s.points.size() < limits_.points && points_ < limits_.all_points) {
            s.points.emplace_back(frame, v);
            ++points_;
        } else {
            ++s.omitted;
        }
    }
}

// An empty error marks success: to_json() then writes the image, and otherwise the error in its
// place.
void RunRecorder::add_snapshot(std::uint64_t frame, std::string camera, int width, int height, std::string png_base64,
                               std::string error) {
    snapshots_.push_back({frame, std::move(camera), width, height, std::move(png_base64), std::move(error)});
}

namespace {

/// Appends JSON text piece by piece.
class JsonText {
public:
    // Holds a reference, so the string must outlive the writer.
    explicit JsonText(std::string& out) : out_(out) {}
    JsonText& raw(std::string_view text) {
        out_ += text;
        return *this;
    }
    /// A string, escaped as JSON (invalid UTF-8 replaced).
    JsonText& str(std::string_view text) {
        // Plain ASCII without quotes, backslashes or control characters is copied as it is; only
        // other text takes the slower way through the JSON library. Idle is simply put in quotes,
        // while a"b comes out as "a\"b".
        bool plain = true;
        for (unsigned char c : text)
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) {
                plain = false;
                break;
            }
        if (plain) {
            out_ += '"';
            out_ += text;
            out_ += '"';
        } else {
            out_ += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
        }
        return *this;
    }
    JsonText& num(std::uint64_t n) {
        out_ += std::to_string(n);
        return *this;
    }
    JsonText& num(int n) {
        out_ += std::to_string(n);
        return *this;
    }
    /// A value built as a document: final values, floats.
    JsonText& json(const Json& j) {
        out_ += j.dump(-1, ' ', false, Json::error_handler_t::replace);
        return *this;
    }
    /// `"key":`, with a comma before it unless it opens its object.
    JsonText& key(std::string_view k, bool first = false) {
        // The key is not escaped, so it has to be a plain name such as the literals used below.
        if (!first) out_ += ',';
        out_ += '"';
        out_ += k;
        out_ += "\":";
        return *this;
    }

private:
    std::string& out_;
};

}  // namespace

// The text is put together by hand, so each comma, brace and bracket must be kept in balance here;
// nothing checks the result.
std::string RunRecorder::to_json() const {
    std::string text;
    JsonText w(text);
    w.raw("{").key("frames", true).num(world_.frame()).key("dt").json(float_json(world_.delta_time()));
    w.key("machines").raw("[");
    for (std::size_t mi = 0; mi < machines_.size(); ++mi) {
        const Machine& m = machines_[mi];
        // The object is asked again because it may have gone since the last frame_done(). Without
        // this the code below could read a machine that no longer exists.
        const bool alive = !m.gone && m.object.present();
        const StateMachine* sm = alive ? m.machine : nullptr;
        if (mi) w.raw(",");
        w.raw("{").key("object", true).str(sm ? std::string_view(sm->game_object().name()) : m.object_name);
        // A live object gives its current name and path, which may have changed since first sight;
        // a gone one falls back to the stored copies.
        w.key("path").str(sm ? object_path(sm->game_object()) : m.path).key("name").str(m.name);
        w.key("start");
        if (m.start >= 0) w.num(m.start);
        else w.raw("null");
        w.key("states").raw("[");
        for (std::size_t i = 0; i < m.states.size(); ++i) {
            w.raw(i ? ",{" : "{").key("name", true).str(m.states[i]).key("actions").raw("[");
            for (std::size_t a = 0; a < m.actions[i].size(); ++a) (a ? w.raw(",") : w).str(m.actions[i][a]);
            w.raw("]").key("visits").num(m.visits[i]).raw("}");
        }
        w.raw("]");
        const auto edges = [&w](const char* name, const std::vector<Edge>& list, bool global) {
            w.key(name).raw("[");
            for (std::size_t i = 0; i < list.size(); ++i) {
                const Edge& e = list[i];
                w.raw(i ? ",{" : "{");
                if (!global) w.key("from", true).num(e.from);
                // A global edge has no "from", so "event" opens its object and takes no comma.
                w.key("event", global).str(e.event).key("to");
                if (e.to >= 0) w.num(e.to);
                else w.raw("null");
                w.key("taken").num(e.taken).raw("}");
            }
            w.raw("]");
        };
        edges("transitions", m.transitions, false);
        edges("globals", m.globals, true);
        // Stays -1, written as null, for a machine that is gone, has not started, has no active
        // state or is in a state unknown by name.
        int final_state = -1;
        if (sm && sm->started() && sm->active_state())
            if (const auto it = m.state_index.find(sm->active_state()->name()); it != m.state_index.end())
                final_state = it->second;
        w.key("final");
        if (final_state >= 0) w.num(final_state);
        else w.raw("null");
        w.key("gone").raw(alive ? "false" : "true");
        w.key("entries").raw("[");
        for (std::size_t i = 0; i < m.entries.size(); ++i)
            w.raw(i ? ",[" : "[").num(m.entries[i].first).raw(",").num(m.entries[i].second).raw("]");
        w.raw("]").key("entries_omitted").num(m.entries_omitted);
        w.key("events").raw("[");
        for (std::size_t i = 0; i < m.events.size(); ++i) {
            const Event& e = m.events[i];
            w.raw(i ? ",[" : "[").num(e.frame).raw(",").str(names_[e.event]).raw(",").str(names_[e.outcome]).raw(",");
            w.str(names_[e.sender]).raw("]");
        }
        w.raw("]").key("events_omitted").num(m.events_omitted);
        const auto series = [&w](const Series& s) {
            w.key("series").raw("[");
            for (std::size_t i = 0; i < s.points.size(); ++i)
                w.raw(i ? ",[" : "[").num(s.points[i].first).raw(",").json(number_json(s.points[i].second, s.kind)).raw("]");
            w.raw("]");
            // Written only when points were left out, unlike the entry and event counts, which are
            // there even at 0.
            if (s.omitted) w.key("series_omitted").num(s.omitted);
        };
        w.key("variables").raw("[");
        if (sm) {
            // Series were made in the order of the variables, so one index walks along with them.
            // With score (int), title (text) and speed (float), score takes series 0, title none
            // and speed series 1.
            std::size_t next_series = 0;
            bool first = true;
            for (const Variable& v : sm->variables()) {
                w.raw(first ? "{" : ",{").key("name", true).str(v.name()).key("type").str(type_name(v));
                w.key("value").json(variable_json(v));
                if (next_series < m.series.size() && m.series[next_series].variable == &v) series(m.series[next_series++]);
                w.raw("}");
                first = false;
            }
        } else {
            // The machine went with its object: its numeric variables as last seen.
            for (std::size_t i = 0; i < m.series.size(); ++i) {
                const Series& s = m.series[i];
                w.raw(i ? ",{" : "{").key("name", true).str(s.name).key("type").str(kind_name(s.kind));
                w.key("value").json(number_json(s.last, s.kind));
                series(s);
                w.raw("}");
            }
        }
        w.raw("]}");
    }
    // The cast picks the 64-bit overload of num(); size_t can be a different type on some
    // platforms, which would make the call ambiguous.
    w.raw("]").key("machines_omitted").num(static_cast<std::uint64_t>(omitted_.size()));
    w.key("log").raw("[");
    for (std::size_t i = 0; i < log_.size(); ++i) {
        const LogEntry& l = log_[i];
        w.raw(i ? ",[" : "[").num(l.frame).raw(",").str(names_[l.level]).raw(",").str(l.text).raw(",");
        w.str(names_[l.sender]).raw("]");
    }
    w.raw("]").key("log_omitted").num(static_cast<std::uint64_t>(log_omitted_));
    w.key("snapshots").raw("[");
    for (std::size_t i = 0; i < snapshots_.size(); ++i) {
        const Snapshot& s = snapshots_[i];
        w.raw(i ? ",{" : "{").key("frame", true).num(s.frame).key("camera").str(s.camera);
        w.key("width").num(s.width).key("height").num(s.height);
        if (s.error.empty()) w.key("png").str(s.png);
        else w.key("error").str(s.error);
        w.raw("}");
    }
    w.raw("]}");
    return text;
}

}  // namespace korvex
