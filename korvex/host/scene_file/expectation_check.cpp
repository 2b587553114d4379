#include "korvex/host/scene_file/expectation_check.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include "korvex/host/core/pcre2_library.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "korvex/host/core/log.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/values/fields.h"
#include "korvex/host/world.h"

namespace korvex {

namespace {

using json = nlohmann::json;

/// A float as the double nearest its shortest decimal form, so that 0.1f shows as 0.1.
double shortest(float f) {
    // Infinity and NaN have no shortest decimal form and pass through unchanged.
    if (!std::isfinite(f)) return static_cast<double>(f);
    char buf[32];
    // to_chars writes no terminator, so one byte of the buffer is held back for the one strtod
    // needs.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

// Turns a value into the JSON a scene file would hold for it, so that matches() compares like with
// like. Objects and assets become their names, and empty references and none texts become null.
json scalar_notation(const Scalar& value) {
    struct Visitor {
        json operator()(const Text& t) const { return t.is_none() ? json(nullptr) : json(t.to_utf8()); }
        json operator()(int i) const { return i; }
        json operator()(float f) const { return shortest(f); }
        json operator()(bool b) const { return b; }
        json operator()(const Vector3& v) const { return json::array({shortest(v.x), shortest(v.y), shortest(v.z)}); }
        json operator()(const Color& c) const {
            return json::array({shortest(c.r), shortest(c.g), shortest(c.b), shortest(c.a)});
        }
        json operator()(const ObjectRef& r) const {
            const GameObject* g = r.get();
            return g ? json(g->name()) : json(nullptr);
        }
        json operator()(const AssetRef& a) const { return a ? json(a->name) : json(nullptr); }
        json operator()(const MaterialRef& m) const { return m ? json(m->name) : json(nullptr); }
        json operator()(const EnumValue& e) const {
            // Falls back to the plain number when the enum type is unset or has no name for the
            // value.
            if (e.type)
                if (const std::string* n = e.type->name_of(e.value)) return *n;
            return e.value;
        }
    };
    return std::visit(Visitor{}, value);
}

json variable_notation(const Variable& v) {
    if (!v.is_array()) return scalar_notation(v.value());
    json out = json::array();
    for (const Scalar& s : v.array().items()) out.push_back(scalar_notation(s));
    return out;
}

/// A declared field's value in the scene file's notation (the reader refuses the shapes without one).
json field_notation(const FieldInfo& f) {
    // The target is either an EnumField held by value or a pointer to the field, and T is the type
    // behind that pointer. The named types are tested first, so that none of them lands in a later
    // branch, which asks only whether a type has a value_type or a value().
    return std::visit(
        [&](auto target) -> json {
            using T = std::remove_pointer_t<decltype(target)>;
            if constexpr (std::is_same_v<decltype(target), EnumField>) {
                const int v = target.value();
                if (target.type)
                    if (const std::string* n = target.type->name_of(v)) return *n;
                return v;
            } else if constexpr (std::is_same_v<T, ArrayParam>) {
                if (target->is_none()) return nullptr;
                json out = json::array();
                for (const Scalar& s : target->array().items()) out.push_back(scalar_notation(s));
                return out;
            } else if constexpr (std::is_same_v<T, EventParam> || std::is_same_v<T, OwnerParam> ||
                                 std::is_same_v<T, Vector2>) {
                // A discarded value never compares equal, so an expectation on such a field cannot
                // pass.
                return json(json::value_t::discarded);
            } else if constexpr (requires { typename T::value_type; }) {
                using E = typename T::value_type;
                // Lists whose elements are themselves parameters have no notation either; only
                // lists of plain values are written out.
                if constexpr (requires(const E& e) { e.value(); } || std::is_same_v<E, EventParam>) {
                    return json(json::value_t::discarded);
                } else {
                    json out = json::array();
                    for (const E& e : *target) out.push_back(scalar_notation(Scalar(e)));
                    return out;
                }
            } else if constexpr (requires(const T& p) { p.value(); }) {
                // A parameter set to none shows as null, which only an expected null matches.
                if (target->is_none()) return nullptr;
                return scalar_notation(Scalar(target->value()));
            } else {
                return scalar_notation(Scalar(*target));
            }
        },
        f.target);
}

/// Numbers compare as single-precision values (ints exactly), within `tolerance` when given; a
/// colour written [r, g, b] means alpha 1.
bool matches(const json& got, const json& expected, const std::optional<double>& tolerance) {
    if (got.is_number() && expected.is_number()) {
        if (tolerance) return std::fabs(got.get<double>() - expected.get<double>()) <= *tolerance;
        if (got.is_number_integer() && expected.is_number_integer())
            return got.get<std::int64_t>() == expected.get<std::int64_t>();
        return static_cast<float>(got.get<double>()) == static_cast<float>(expected.get<double>());
    }
    if (got.is_array() && expected.is_array()) {
        json e = expected;
        if (got.size() == 4 && e.size() == 3 && got[0].is_number()) e.push_back(1.0);
        if (got.size() != e.size()) return false;
        for (std::size_t i = 0; i < e.size(); ++i)
            if (!matches(got[i], e[i], tolerance)) return false;
        return true;
    }
    return got == expected;
}

/// The value as compact JSON, except that NaN and the infinities, which JSON writes as null, show
/// as NaN, Infinity and -Infinity.
std::string show(const json& v) {
    if (v.is_number_float() && !std::isfinite(v.get<double>())) {
        const double d = v.get<double>();
        return std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity";
    }
    if (v.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + show(v[i]);
        return out + "]";
    }
    return escape_controls(v.dump(-1, ' ', false, json::error_handler_t::replace), false);
}

// Six significant digits without trailing zeros: 0.010 shows as 0.01.
std::string number_text(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// Prefers the name of the machine found, then the one asked for, and "?" when there is neither.
std::string machine_label(const Expectation& e, const StateMachine* m) {
    return quote_outside(e.object) + "." + (m ? m->name() : e.machine.empty() ? std::string("?") : e.machine);
}

// An empty name picks the first state machine in component order.
StateMachine* find_machine(GameObject& g, const std::string& name) {
    for (const auto& c : g.components())
        if (auto* m = dynamic_cast<StateMachine*>(c.get()))
            if (name.empty() || m->name() == name) return m;
    return nullptr;
}

}  // namespace

std::string Expectation::describe() const {
    const std::string machine_part = quote_outside(object) + (machine.empty() ? "" : "." + machine);
    switch (type) {
        case Type::Variable: return machine_part + " variable " + quote_outside(name);
        case Type::State: return machine_part + " state";
        case Type::Field: return name + " field " + quote_outside(field) + " of " + quote_outside(object);
        case Type::Active: return quote_outside(object) + " active flag";
        case Type::Position: return quote_outside(object) + " world position";
        case Type::Log:
            return std::string(
                       never ? "no "
                       : level && (*level == LogLevel::Info || *level == LogLevel::Error || *level == LogLevel::Exception)
                           ? "an "
                           : "a ") +
                   (level ? std::string(to_string(*level)) + " " : std::string()) + "log line matching " +
                   quote_outside(pattern);
        case Type::Event:
            return "event " + quote_outside(name) +
                   (object.empty() ? std::string(" sent to any machine") : " sent to " + machine_part);
    }
    return "expectation";
}

/// Watches the log for the log entries' patterns: the first matching line of each, and its frame.
struct ExpectationCheck::LogWatch final : LogSink {
    // The pcre2 handles are raw and have no destructor here; ~LogWatch frees them, once per slot
    // of `patterns`.
    struct Pattern {
        pcre2_code* code = nullptr;
        pcre2_match_data* match = nullptr;
        std::optional<LogLevel> level;
        bool never = false;
        // Counted from start_frame and empty until a line matches; first_text has meaning only
        // once this is set.
        std::optional<std::uint64_t> first_frame;
        std::string first_text;
    };
    World* world = nullptr;
    std::uint64_t start_frame = 0;
    std::vector<Pattern> patterns;  // by expectation index; code null for other entries
    pcre2_match_context* limits = nullptr;
    // Lines matched by at least one entry that is not "never", indexed by the numeric value of
    // LogLevel, which therefore has to stay within 0 to 3.
    std::size_t claimed[4] = {0, 0, 0, 0};

    ~LogWatch() override {
        for (Pattern& p : patterns) {
            pcre2_match_data_free(p.match);
            pcre2_code_free(p.code);
        }
        pcre2_match_context_free(limits);
    }
    void write(const LogLine& line) override {
        const std::string text = strip_rich_text(line.text);
        bool expected = false;
        for (Pattern& p : patterns) {
            if (!p.code || (p.level && *p.level != line.level)) continue;
            if (p.first_frame && (p.never || expected)) continue;
            const int rc =
                pcre2_match(p.code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, p.match, limits);
            if (rc < 0) continue;
            if (!p.first_frame) {
                p.first_frame = world->frame() - start_frame;
                p.first_text = text;
            }
            expected = expected || !p.never;
        }
        if (expected) ++claimed[static_cast<std::size_t>(line.level)];
    }
};

ExpectationCheck::ExpectationCheck(World& world, const SceneTest& test, std::string scene)
    : world_(world),
      test_(test),
      scene_(std::move(scene)),
      start_frame_(world.frame()),
      event_counts_(test.expectations.size(), 0),
      log_(std::make_shared<LogWatch>()),
      results_(test.expectations.size()),
      checked_(test.expectations.size(), false) {
    log_->world = &world;
    log_->start_frame = start_frame_;
    log_->patterns.resize(test.expectations.size());
    log_->limits = pcre2_match_context_create(nullptr);
    // Bounded, so that a pattern that backtracks without end fails its match instead of hanging.
    pcre2_set_match_limit(log_->limits, 1'000'000);
    pcre2_set_depth_limit(log_->limits, 10'000);
    bool any = false;
    for (std::size_t i = 0; i < test.expectations.size(); ++i) {
        const Expectation& e = test.expectations[i];
        if (e.type != Expectation::Type::Log) continue;
        int code = 0;
        PCRE2_SIZE offset = 0;
        auto& p = log_->patterns[i];
        p.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(e.pattern.data()), e.pattern.size(), PCRE2_UTF, &code, &offset,
                               nullptr);
        if (p.code) p.match = pcre2_match_data_create_from_pattern(p.code, nullptr);
        p.level = e.level;
        p.never = e.never;
        any = true;
    }
    if (any) world_.log().add_sink(log_);
}

ExpectationCheck::~ExpectationCheck() {
    world_.log().remove_sink(log_.get());
    // Steps out of the chain only if this check is still the installed sink; one set later stays
    // in place. Handing over to next_ keeps the world from holding a pointer to a destroyed
    // object.
    if (world_.trace() == this) world_.set_trace(next_);
}

void ExpectationCheck::earlier_line(const LogLine& line) { log_->write(line); }

void ExpectationCheck::record(const TraceRecord& r) {
    if (r.type == TraceRecord::Type::Event)
        for (std::size_t i = 0; i < test_.expectations.size(); ++i) {
            const Expectation& e = test_.expectations[i];
            if (e.type != Expectation::Type::Event || e.name != r.event) continue;
            if (!e.object.empty()) {
                // Matched by the object's name and the machine's: the record carries names.
                GameObject* g = find_scene_object(world_, e.object);
                // Looked up again for each event, since objects can come and go during a run.
                // Where the entry names no machine, this picks the object's first one, so events
                // sent to its other machines are not counted.
                StateMachine* m = g ? find_machine(*g, e.machine) : nullptr;
                if (!m || m->name() != r.machine || g->name() != r.object) continue;
            }
            // No break follows: one event may count for several entries.
            ++event_counts_[i];
        }
    // Records of each type are passed on, counted or not, so the next sink sees the full trace.
    if (next_) next_->record(r);
}

void ExpectationCheck::frame_done() {
    // The world's counter has already moved past the frame just run. Starting at 10, the first
    // step leaves it at 11, and 11 - 1 - 10 gives frame 0. A call before the first step would wrap
    // this unsigned value.
    const std::uint64_t frame = world_.frame() - 1 - start_frame_;
    frames_done_ = frame + 1;
    // An entry without a frame holds an empty optional, which equals no number, so it waits for
    // run_done().
    for (std::size_t i = 0; i < test_.expectations.size(); ++i)
        if (!checked_[i] && test_.expectations[i].frame == frame) check(i, frame);
}

void ExpectationCheck::run_done() {
    for (std::size_t i = 0; i < test_.expectations.size(); ++i) {
        // Also makes a second call harmless, as by then each entry is marked.
        if (checked_[i]) continue;
        const Expectation& e = test_.expectations[i];
        if (!e.frame) {
            // Judged as of the last frame run; a run without frames uses 0 rather than wrapping
            // below it.
            check(i, frames_done_ == 0 ? 0 : frames_done_ - 1);
            continue;
        }
        // The frame was never reached, so the scene is not read. `passed` keeps its initial false,
        // and only the texts are filled in.
        ExpectationResult& r = results_[i];
        r.expectation = &e;
        r.frame = *e.frame;
        r.expected = "frame " + std::to_string(*e.frame);
        r.got = "a run of " + std::to_string(frames_done_) + " frames";
        r.message = scene_ + ":" + std::to_string(e.line) + ": " + e.path + ": at frame " + std::to_string(*e.frame) + ", " +
                    e.describe() + ": the run ended after " + std::to_string(frames_done_) + " frames, before that frame";
        checked_[i] = true;
    }
}

std::size_t ExpectationCheck::expected_lines(LogLevel level) const { return log_->claimed[static_cast<std::size_t>(level)]; }

bool ExpectationCheck::passed() const {
    // Results start out as failed, so this stays false until each entry has been checked and met.
    // An empty list passes.
    for (const ExpectationResult& r : results_)
        if (!r.passed) return false;
    return true;
}

// Settles one entry and words its message. `passed` is false beforehand, so the paths that find no
// object, machine, variable or field only have to say what was missing.
void ExpectationCheck::check(std::size_t index, std::uint64_t frame) {
    const Expectation& e = test_.expectations[index];
    ExpectationResult& r = results_[index];
    r.expectation = &e;
    r.frame = frame;
    checked_[index] = true;
    using T = Expectation::Type;
    std::string what = e.describe();

    GameObject* object = e.object.empty() ? nullptr : find_scene_object(world_, e.object);
    // Log entries and events sent to any machine can be judged without finding an object.
    const bool needs_object = e.type != T::Log && !(e.type == T::Event && e.object.empty());
    if (needs_object && !object) {
        // Where there is no value the name is shown instead, which suits a state entry: its
        // expected state is kept there.
        r.expected = show(e.value.is_null() ? json(e.name) : e.value);
        r.got = "no object " + quote_outside(e.object);
    } else {
        switch (e.type) {
            case T::Variable: {
                StateMachine* m = find_machine(*object, e.machine);
                // Replaces the general description with the machine really found, so an entry that
                // names none still tells which one was read.
                what = machine_label(e, m) + " variable " + quote_outside(e.name);
                const Variable* v = m ? m->find_variable(e.name) : nullptr;
                r.expected = (e.tolerance ? "near " : "") + show(e.value) +
                             (e.tolerance ? " (within " + number_text(*e.tolerance) + ")" : "");
                if (!v) {
                    r.got = "no such variable";
                } else {
                    const json got = variable_notation(*v);
                    r.got = show(got);
                    r.passed = matches(got, e.value, e.tolerance);
                }
                break;
            }
            case T::State: {
                StateMachine* m = find_machine(*object, e.machine);
                what = machine_label(e, m) + " state";
                r.expected = quote_outside(e.name);
                const State* s = m ? m->active_state() : nullptr;
                // Tells a missing machine from one that is there but has no active state yet.
                r.got = !m ? "no such machine" : s ? quote_outside(s->name()) : std::string("no state (not started)");
                r.passed = s && s->name() == e.name;
                break;
            }
            case T::Field: {
                r.expected = (e.tolerance ? "near " : "") + show(e.value) +
                             (e.tolerance ? " (within " + number_text(*e.tolerance) + ")" : "");
                // Narrowed step by step: no component, then no such field, then the value itself,
                // so the message shows how far the search came.
                r.got = "no " + e.name + " component";
                for (const auto& c : object->components()) {
                    if (c->class_name() != e.name) continue;
                    Fields fields;
                    // Declared fields and state go into one list, so an entry can name either.
                    // Should a name occur twice, the later one decides.
                    c->describe(fields);
                    c->describe_state(fields);
                    r.got = "no such field";
                    for (const FieldInfo& f : fields.list())
                        if (f.name == e.field) {
                            const json got = field_notation(f);
                            r.got = show(got);
                            r.passed = matches(got, e.value, e.tolerance);
                        }
                    // Only the first component of that class is examined, even if it lacks the
                    // field.
                    break;
                }
                break;
            }
            case T::Active:
                r.expected = show(e.value);
                // Reads the object's own flag, not active_in_hierarchy(), so inactive parents play
                // no part.
                r.got = show(json(object->active_self()));
                r.passed = e.value == json(object->active_self());
                break;
            case T::Position: {
                const Vector3 p = object->transform().position();
                const json got = json::array({shortest(p.x), shortest(p.y), shortest(p.z)});
                r.expected = show(e.value) + " (within " + number_text(e.tolerance.value_or(0)) + ")";
                r.got = show(got);
                r.passed = matches(got, e.value, e.tolerance);
                break;
            }
            case T::Log: {
                const LogWatch::Pattern& p = log_->patterns[index];
                // A line logged between two steps already carries the next frame's number, so it
                // is left out when the frame before it is checked.
                const bool seen = p.first_frame && *p.first_frame <= frame;
                if (e.never) {
                    r.expected = "no such line";
                    r.got = seen ? quote_outside(p.first_text) + " at frame " + std::to_string(*p.first_frame) : "none";
                    r.passed = !seen;
                } else {
                    r.expected = "such a line";
                    r.got = seen ? quote_outside(p.first_text) + " at frame " + std::to_string(*p.first_frame) : "none";
                    r.passed = seen;
                }
                break;
            }
            case T::Event:
                r.expected = std::to_string(e.count) + (e.count == 1 ? " time" : " times");
                r.got = std::to_string(event_counts_[index]) + (event_counts_[index] == 1 ? " time" : " times");
                // The count so far must be exact: too many events fail as well, and a count of 0
                // demands that none was sent.
                r.passed = event_counts_[index] == e.count;
                break;
        }
    }
    r.message = scene_ + ":" + std::to_string(e.line) + ": " + e.path + ": at frame " + std::to_string(frame) + ", " + what +
                ": expected " + r.expected + ", got " + r.got;
}

}  // namespace korvex
