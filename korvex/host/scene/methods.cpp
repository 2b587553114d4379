#include "korvex/host/scene/methods.h"

#include <set>

#include "korvex/host/core/name_suggestion.h"
#include "korvex/host/core/outside_text.h"
#include "korvex/host/scene/component.h"
#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/object_path.h"

namespace korvex {

Methods& Methods::add(std::string_view name, std::function<void()> method) {
    if (!filtered_) {
        methods_.push_back(Method{name, std::move(method), {}});
    } else if (name == only_ && !matched_) {
        // The first method added under the name wins, which agrees with find taking the first
        // match from an unfiltered list.
        match_ = Method{name, std::move(method), {}};
        matched_ = true;
    }
    return *this;
}

Methods& Methods::add(std::string_view name, std::function<void(const Text&)> method) {
    if (!filtered_) {
        methods_.push_back(Method{name, {}, std::move(method)});
    } else if (name == only_ && !matched_) {
        match_ = Method{name, {}, std::move(method)};
        matched_ = true;
    }
    return *this;
}

// The result points into this Methods, so it is valid only while this lives and no further method
// is added. A filtered one answers null for a name other than its own.
const Methods::Method* Methods::find(std::string_view name) const {
    if (filtered_) return matched_ && name == only_ ? &match_ : nullptr;
    for (const auto& m : methods_)
        if (m.name == name) return &m;
    return nullptr;
}

namespace {
/// Runs `m` with `argument` when the shapes agree; false otherwise.
bool run(const Methods::Method& m, const Text* argument) {
    // Both sides must agree: a text method needs a non-null argument, and a method without
    // argument needs null.
    if (m.takes_text() != (argument != nullptr)) return false;
    if (argument) m.text_argument(*argument);
    else m.no_argument();
    return true;
}

std::string quoted(std::string_view s) { return quote_outside(s); }
}  // namespace

bool call_method(Component& component, std::string_view name, const Text* argument) {
    Methods methods(name);
    component.describe_methods(methods);
    const Methods::Method* m = methods.find(name);
    return m && run(*m, argument);
}

MethodCall call_method(GameObject& object, std::string_view name, const Text* argument) {
    MethodCall call;
    std::string refused;
    // A method may add components (they are appended and not called) but not remove any, so the
    // components of the call are the first `count`.
    const std::size_t count = object.components().size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = object.components()[i].get();
        Methods methods(name);
        c->describe_methods(methods);
        const Methods::Method* m = methods.find(name);
        if (!m) continue;
        if (run(*m, argument)) {
            ++call.called;
            continue;
        }
        ++call.wrong_argument;
        if (refused.empty()) refused = std::string(c->class_name());
    }
    if (call.wrong_argument > 0) {
        call.problem = "method " + quoted(name) + " of " + refused + " on " + quoted(object_path(object)) +
                       (argument ? " takes no argument, but was given " + quoted(argument->to_utf8())
                                 : std::string(" takes a text argument, but none was given"));
        if (call.wrong_argument > 1)
            call.problem += " (and " + std::to_string(call.wrong_argument - 1) + " more component" +
                            (call.wrong_argument > 2 ? "s" : "") + ")";
        return call;
    }
    if (call.called == 0) {
        std::set<std::string_view> seen;
        std::vector<Methods> all(object.components().size());
        std::vector<std::string_view> names;
        for (std::size_t i = 0; i < object.components().size(); ++i) {
            object.components()[i]->describe_methods(all[i]);
            for (const auto& m : all[i].list())
                if (seen.insert(m.name).second) names.push_back(m.name);
        }
        call.problem =
            "no component of " + quoted(object_path(object)) + " has a method " + quoted(name) + did_you_mean(name, names);
    }
    return call;
}

}  // namespace korvex
