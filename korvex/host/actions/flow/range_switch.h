#pragma once
// The switches that send an event for the range a value lies in: ranges i are minValues[i] to
// maxValues[i], both ends included, tested in order, and the first that holds the value sends
// events[i]; defaultEvent when none does. Once or every frame. The three lists must be as long as
// each other, and a constant range may not be empty (the loader checks both).

#include <algorithm>
#include <string>
#include <vector>

#include "korvex/host/runtime/action.h"

namespace korvex {

template <class T>
class RangeSwitch : public Action {
public:
    std::vector<Param<T>> minValues;
    std::vector<Param<T>> maxValues;
    std::vector<EventParam> events;
    EventParam defaultEvent;
    bool everyFrame = false;

    void on_enter() override {
        run();
        if (!everyFrame) finish();
    }
    void on_update() override { run(); }
    void check_params(const Registry&, std::vector<ParamProblem>& problems) const override {
        if (minValues.size() != events.size() || maxValues.size() != events.size()) {
            problems.push_back({"events", std::to_string(minValues.size()) + " minValues, " +
                                              std::to_string(maxValues.size()) + " maxValues and " +
                                              std::to_string(events.size()) + " events: give one of each per range"});
            return;
        }
        for (std::size_t i = 0; i < events.size(); ++i)
            if (!minValues[i].is_bound() && !maxValues[i].is_bound() && maxValues[i].value() < minValues[i].value())
                problems.push_back(
                    {"maxValues", "range " + std::to_string(i) + " is empty: its maximum is below its minimum"});
    }

protected:
    void describe_ranges(Fields& f) {
        f.add("minValues", minValues, {.help = "each range's smallest value"});
        f.add("maxValues", maxValues, {.help = "each range's largest value"});
        f.add("events", events, {.help = "each range's event, sent when the value lies in it"});
        f.add("defaultEvent", defaultEvent, {.help = "sent when the value lies in no range"});
        f.add("everyFrame", everyFrame, {.help = "test again every frame"});
    }
    virtual T current() const = 0;

private:
    void run() {
        // A NaN float fails both comparisons, so it lies in no range.
        const T v = current();
        const std::size_t n = std::min({minValues.size(), maxValues.size(), events.size()});
        for (std::size_t i = 0; i < n; ++i)
            if (minValues[i].value() <= v && v <= maxValues[i].value()) {
                send_event(events[i]);
                return;
            }
        send_event(defaultEvent);
    }
};

}  // namespace korvex
