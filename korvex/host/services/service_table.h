#pragma once
// A world's services, one per interface type: the web, the preference stores, the clock, and what
// the engine modules add. A host sets its own before the scene runs; a slot left empty makes its
// default at first use, from the factory the default set-up gave it (backends/default_services.h).
//
//     world.services().set<WebService>(std::make_unique<MyWeb>());
//     WebService& web = world.services().get<WebService>();

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korvex {

class ServiceTable {
public:
    ServiceTable() = default;
    ServiceTable(const ServiceTable&) = delete;
    ServiceTable& operator=(const ServiceTable&) = delete;
    /// Services go in the reverse of the order they were made, so one made later may use an earlier.
    ~ServiceTable() { clear(); }

    /// The service of type S, made from its default factory when the slot is empty. Throws
    /// std::logic_error when there is neither. Making a default does not count as a change of the
    /// table: the slot has meant that default all along, so this is const.
    template <class S>
    S& get() const {
        Slot& slot = slot_for(key<S>());
        if (!slot.service) {
            if (!slot.make_default) throw std::logic_error("no service of this kind was set and it has no default");
            slot.service = slot.make_default();
            order_.push_back(&slot);
        }
        return *static_cast<S*>(slot.service.get());
    }

    /// The service of type S when it is there, without making a default.
    template <class S>
    S* find() const {
        return static_cast<S*>(slot_for(key<S>()).service.get());
    }

    /// Replaces the service of type S (the old one is destroyed); nullptr empties the slot, so that
    /// the default is made again at the next get.
    template <class S>
    void set(std::unique_ptr<S> service) {
        Slot& slot = slot_for(key<S>());
        std::erase(order_, &slot);
        slot.service.reset();
        if (service) {
            slot.service = std::shared_ptr<S>(std::move(service));
            order_.push_back(&slot);
        }
    }

    /// The factory that get() calls for an empty slot of type S: a callable returning
    /// std::unique_ptr<S> (or of a type derived from S).
    template <class S, class Factory>
    void set_default(Factory make) {
        slot_for(key<S>()).make_default = [make = std::move(make)]() -> std::shared_ptr<void> {
            return std::shared_ptr<S>(make());
        };
    }

    /// Destroys every service, newest first; the default factories stay.
    void clear() {
        while (!order_.empty()) {
            Slot* slot = order_.back();
            order_.pop_back();
            slot->service.reset();
        }
    }

private:
    using Key = const void*;
    template <class S>
    static Key key() {
        static const char tag = 0;
        return &tag;
    }
    struct Slot {
        Key key;
        std::shared_ptr<void> service;  // type-erased, deleting as the S it was made as
        std::function<std::shared_ptr<void>()> make_default;
    };
    Slot& slot_for(Key k) const {
        for (auto& s : slots_)
            if (s->key == k) return *s;
        slots_.push_back(std::make_unique<Slot>(Slot{k, nullptr, nullptr}));
        return *slots_.back();
    }
    mutable std::vector<std::unique_ptr<Slot>> slots_;
    /// Slots holding a service, oldest first.
    mutable std::vector<Slot*> order_;
};

}  // namespace korvex
