#pragma once
// Exercises log and failure capture: before its first frame it writes the log line "Captured Log",
// the warning "Captured Warning" and the error "Captured Error", then asks its object reference
// `testObject` for a component. Nothing ever sets that reference, so the start hook always ends in
// a NullReferenceError, which the engine logs as an unhandled exception; the run goes on (the
// runner's exit status is 1 for a run that logged one).

#include <string_view>

#include "korvex/host/scene/component.h"
#include "korvex/host/values/object_ref.h"

namespace korvex {

class TestComponent final : public Component {
public:
    static constexpr std::string_view kClassName = "TestComponent";

    unsigned passes() const override { return 0; }
    /// `testObject`, always none.
    void describe_state(Fields& fields) override;
    void on_start() override;

private:
    ObjectRef testObject;
};

}  // namespace korvex
