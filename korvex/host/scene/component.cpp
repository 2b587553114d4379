#include "korvex/host/scene/component.h"

#include <stdexcept>

#include "korvex/host/scene/game_object.h"
#include "korvex/host/scene/scene.h"
#include "korvex/host/scene/scene_host.h"
#include "korvex/host/values/field_kinds.h"

namespace korvex {

Transform& Component::transform() const { return owner_->transform(); }
BehaviourHost& Component::world() const { return owner_->world(); }
SceneHost& Component::host() const { return owner_->scene().host(); }

namespace {
SceneHost& host_of(const GameObject& g) { return g.scene().host(); }
}  // namespace

bool Component::is_active_and_enabled() const { return enabled_ && owner_ && owner_->active_in_hierarchy(); }

// Setting the present value again does nothing. Without an owner only the flag changes, and no
// hook runs.
void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!owner_) return;
    if (enabled) {
        owner_->scene().awaken(*this);
    } else if (live_) {
        // A component that never went live gets no disabled hook. The flag drops before the call,
        // so the hook already finds the component not live.
        live_ = false;
        host_of(*owner_).call_hook(*this, "disabled", [&] { on_disabled(); });
    }
}

void Component::passes_changed() {
    if (owner_) owner_->scene().structure_changed();
}

RoutineId Component::start_routine(Routine routine) {
    SceneHost& host = host_of(*owner_);
    // Passing this as the owner is what lets stop_all_routines() find the routine later.
    return host.routines().start(std::move(routine), this, SceneHost::component_context(*this, "routine"), host.time());
}

void Component::stop_routine(RoutineId id) { host_of(*owner_).routines().stop(id); }
void Component::stop_all_routines() { host_of(*owner_).routines().stop_owned_by(this); }

Component& Component::clone_onto(GameObject& target) const {
    auto copy = host_of(*owner_).create_component(class_name_);
    if (!copy)
        throw std::logic_error("component class \"" + std::string(class_name_) +
                               "\" is not registered and cannot be cloned");
    copy->class_name_ = class_name_;
    copy->enabled_ = enabled_;
    Fields from, to;
    const_cast<Component*>(this)->describe(from);
    copy->describe(to);
    copy_fields(from, to);
    return target.attach(std::move(copy));
}

namespace {
template <class T>
void copy_param(const Param<T>& from, Param<T>& to, VariableMap map, const void* ctx) {
    // A binding is copied as a binding, not as its current value. If the map finds no counterpart,
    // the parameter becomes none.
    if (from.is_bound()) {
        Variable* v = map ? map(ctx, from.variable()) : from.variable();
        if (v) to.bind(v);
        else to.set_none();
    } else if (from.is_none()) {
        to.set_none();
    } else {
        to.set_constant(from.value());
    }
}

void copy_array_param(const ArrayParam& from, ArrayParam& to, VariableMap map, const void* ctx) {
    if (from.variable()) {
        Variable* v = map ? map(ctx, from.variable()) : from.variable();
        if (v) to.bind(v);
        else to.set_none();
    } else if (from.is_none()) {
        to.set_none();
    } else {
        to.set_constant(from.array());
    }
}
}  // namespace

void copy_fields(const Fields& from, const Fields& to, VariableMap map, const void* ctx) {
    const auto& a = from.list();
    const auto& b = to.list();
    // Fields are paired by position, so both lists must come from the same describe().
    if (a.size() != b.size()) throw std::logic_error("copy_fields: field lists differ");
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Checked field by field: a mismatch at index 2 throws after fields 0 and 1 have been
        // copied.
        if (a[i].target.index() != b[i].target.index()) throw std::logic_error("copy_fields: field kinds differ");
        std::visit(
            [&](auto src) {
                using P = decltype(src);
                // The index check above guarantees that the destination holds this same
                // alternative.
                auto dst = std::get<P>(b[i].target);
                constexpr FieldCategory category = FieldKind<field_type_t<P>>::category;
                if constexpr (category == FieldCategory::EnumConstant) {
                    dst.assign(src.value());
                } else if constexpr (category == FieldCategory::Param) {
                    copy_param(*src, *dst, map, ctx);
                } else if constexpr (category == FieldCategory::ArrayParam) {
                    copy_array_param(*src, *dst, map, ctx);
                } else if constexpr (category == FieldCategory::Owner) {
                    dst->mode = src->mode;
                    copy_param(src->object, dst->object, map, ctx);
                } else if constexpr (category == FieldCategory::ParamList) {
                    // Sized first so that every source element has a slot: copying 3 elements over
                    // 5 leaves 3.
                    dst->resize(src->size());
                    for (std::size_t k = 0; k < src->size(); ++k) copy_param((*src)[k], (*dst)[k], map, ctx);
                } else {
                    *dst = *src;
                }
            },
            a[i].target);
    }
}

}  // namespace korvex
