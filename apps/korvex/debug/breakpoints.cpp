#include "breakpoints.h"

#include <cctype>
#include <charconv>

#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"
#include "korvex/host/world.h"

namespace korvex::cli {

namespace {

using Json = nlohmann::json;

std::optional<LogLevel> level_from(std::string_view name) {
    for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Exception})
        if (to_string(l) == name) return l;
    return std::nullopt;
}

/// A string member of `def`, "" when absent; false when present and not a string.
bool text_member(const Json& def, const char* key, std::string& out) {
    const auto it = def.find(key);
    if (it == def.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

/// The variable's value as what a condition compares: a number, a bool or a text; nothing for
/// other kinds (vectors, references), which a condition does not read.
std::optional<std::variant<double, bool, std::string>> comparable(const Variable& v) {
    if (v.is_array()) return std::nullopt;
    const Scalar& s = v.value();
    if (const int* i = std::get_if<int>(&s)) return static_cast<double>(*i);
    if (const float* f = std::get_if<float>(&s)) return static_cast<double>(*f);
    if (const bool* b = std::get_if<bool>(&s)) return *b;
    if (const Text* t = std::get_if<Text>(&s)) return t->to_utf8();
    if (const EnumValue* e = std::get_if<EnumValue>(&s)) {
        if (e->type)
            if (const std::string* name = e->type->name_of(e->value)) return *name;
        return static_cast<double>(e->value);
    }
    return std::nullopt;
}

template <class T>
bool compare(const T& a, const std::string& op, const T& b) {
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
}

bool holds(const VariableCondition& c, const Variable& v) {
    const auto value = comparable(v);
    if (!value || value->index() != c.value.index()) return false;
    if (const double* d = std::get_if<double>(&*value)) {
        const double want = std::get<double>(c.value);
        // A float variable holds a single-precision value: 0.1 is compared as 0.1f.
        if (std::holds_alternative<float>(v.value())) return compare(static_cast<float>(*d), c.op, static_cast<float>(want));
        return compare(*d, c.op, want);
    }
    if (const bool* b = std::get_if<bool>(&*value)) return compare(*b, c.op, std::get<bool>(c.value));
    return compare(std::get<std::string>(*value), c.op, std::get<std::string>(c.value));
}

std::string machine_label(std::string_view path, std::string_view machine) {
    return std::string(path) + "." + std::string(machine);
}

}  // namespace

std::variant<VariableCondition, std::string> parse_condition(const std::string& text) {
    static const char* const kOps[] = {"==", "!=", "<=", ">=", "<", ">"};
    std::size_t at = std::string::npos;
    std::string op;
    for (std::size_t i = 0; i < text.size() && at == std::string::npos; ++i)
        for (const char* o : kOps)
            if (text.compare(i, std::char_traits<char>::length(o), o) == 0) {
                at = i;
                op = o;
                break;
            }
    if (at == std::string::npos)
        return std::string("a condition is NAME OP VALUE with OP one of == != < <= > >=, as in \"score >= 10\"");
    VariableCondition c;
    c.variable = trim(std::string_view(text).substr(0, at));
    c.op = op;
    const std::string value = trim(std::string_view(text).substr(at + op.size()));
    if (c.variable.empty()) return std::string("the condition names no variable before ") + op;
    // "count => 3" would otherwise read as the variable "count =" compared with > 3.
    if (c.variable.find_first_of("=!<>") != std::string::npos)
        return "the condition's variable \"" + c.variable + "\" holds an operator; OP is one of == != < <= > >=";
    if (value.empty()) return std::string("the condition gives no value after ") + op;
    if (value == "true" || value == "false") {
        c.value = value == "true";
    } else if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        c.value = value.substr(1, value.size() - 2);
    } else {
        double d = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
        if (ec != std::errc() || end != value.data() + value.size())
            return "the condition's value must be a number, true, false or a text in double quotes, got " + value;
        c.value = d;
    }
    if (!std::holds_alternative<double>(c.value) && op != "==" && op != "!=")
        return std::string("a bool or a text is compared with == or != only");
    return c;
}

std::variant<int, std::string> Breakpoints::add(const Json& def) {
    if (!def.is_object()) return std::string("a breakpoint is a JSON object with a \"kind\"");
    Point p;
    std::string kind;
    if (!text_member(def, "kind", kind) || kind.empty())
        return std::string("a breakpoint needs a \"kind\": state, event, log or variable");
    if (!text_member(def, "object", p.object) || !text_member(def, "machine", p.machine))
        return std::string("\"object\" and \"machine\" are texts");
    if (kind == "state") {
        p.kind = Kind::State;
        if (!text_member(def, "state", p.name) || p.name.empty()) return std::string("a state breakpoint needs \"state\"");
    } else if (kind == "event") {
        p.kind = Kind::Event;
        if (!text_member(def, "event", p.name) || p.name.empty()) return std::string("an event breakpoint needs \"event\"");
    } else if (kind == "log") {
        p.kind = Kind::Log;
        std::string level = "info";
        if (!text_member(def, "level", level)) return std::string("\"level\" is a text");
        const auto l = level_from(level.empty() ? "info" : level);
        if (!l) return "\"level\" must be info, warning, error or exception, got \"" + level + "\"";
        p.level = *l;
        if (!text_member(def, "pattern", p.pattern)) return std::string("\"pattern\" is a text");
        if (!p.pattern.empty()) {
            try {
                p.regex = std::make_shared<std::regex>(p.pattern, std::regex::ECMAScript);
            } catch (const std::regex_error& e) {
                return "\"pattern\" is not a regular expression: " + std::string(e.what());
            }
        }
    } else if (kind == "variable") {
        p.kind = Kind::Variable;
        std::string text;
        if (!text_member(def, "condition", text) || text.empty())
            return std::string("a variable breakpoint needs a \"condition\" such as \"score >= 10\"");
        auto parsed = parse_condition(text);
        if (auto* message = std::get_if<std::string>(&parsed)) return *message;
        p.condition = std::get<VariableCondition>(parsed);
        p.name = p.condition.variable;
    } else {
        return "a breakpoint's \"kind\" is state, event, log or variable, got \"" + kind + "\"";
    }
    p.id = next_id_++;
    p.def = def;
    p.def["id"] = p.id;
    points_.push_back(std::move(p));
    return points_.back().id;
}

bool Breakpoints::remove(int id) {
    return std::erase_if(points_, [id](const Point& p) { return p.id == id; }) > 0;
}

Json Breakpoints::list() const {
    Json out = Json::array();
    for (const Point& p : points_) out.push_back(p.def);
    return out;
}

bool Breakpoints::on_machine(const Point& p, std::string_view object, std::string_view path,
                             std::string_view machine) const {
    if (!p.machine.empty() && p.machine != machine) return false;
    return p.object.empty() || p.object == object || p.object == path;
}

void Breakpoints::record(const TraceRecord& r) {
    if (next_) next_->record(r);
    for (const Point& p : points_) {
        switch (p.kind) {
            case Kind::State:
                if (r.type == TraceRecord::Type::Enter && r.state == p.name && on_machine(p, r.object, r.path, r.machine))
                    hits_.push_back(
                        {p.id, r.frame, machine_label(r.path, r.machine) + " entered \"" + std::string(r.state) + "\""});
                break;
            case Kind::Event:
                if (r.type == TraceRecord::Type::Event && r.event == p.name && on_machine(p, r.object, r.path, r.machine))
                    hits_.push_back(
                        {p.id, r.frame, "\"" + std::string(r.event) + "\" sent to " + machine_label(r.path, r.machine)});
                break;
            case Kind::Log:
                if (r.type == TraceRecord::Type::Log) {
                    const auto level = level_from(r.level);
                    if (!level || static_cast<int>(*level) < static_cast<int>(p.level)) break;
                    if (p.regex && !std::regex_search(r.text.begin(), r.text.end(), *p.regex)) break;
                    std::string line(r.text.substr(0, 200));
                    hits_.push_back({p.id, r.frame, std::string(r.level) + " line: " + line});
                }
                break;
            case Kind::Variable: break;
        }
    }
}

void Breakpoints::read_conditions(World& world, bool hit) {
    bool any = false;
    for (const Point& p : points_) any = any || p.kind == Kind::Variable;
    if (!any) return;
    for (StateMachine* m : world.machines()) {
        for (Point& p : points_) {
            if (p.kind != Kind::Variable) continue;
            if (!p.machine.empty() && p.machine != m->name()) continue;
            const Variable* v = m->find_variable(p.condition.variable);
            if (!v) continue;
            const GameObject& g = m->game_object();
            if (!p.object.empty() && p.object != g.name() && p.object != object_path(g)) continue;
            const bool now = holds(p.condition, *v);
            bool& before = p.was_true[m];
            // The frame that made it true is the one just played: frame() counts it already.
            if (hit && now && !before)
                hits_.push_back({p.id, world.frame() - 1,
                                 machine_label(object_path(g), m->name()) + ": " + p.def.value("condition", std::string())});
            before = now;
        }
    }
}

void Breakpoints::frame_done(World& world) { read_conditions(world, true); }
void Breakpoints::prime(World& world) { read_conditions(world, false); }

void Breakpoints::forget_machines() {
    for (Point& p : points_) p.was_true.clear();
}

}  // namespace korvex::cli
