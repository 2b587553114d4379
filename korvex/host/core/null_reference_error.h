#pragma once
// The host's failure for a reference that is none where something is needed: what a behaviour
// throws instead of following a null pointer, so that the hook fails, the engine logs it as an
// unhandled exception and the run goes on.
//
//     GameObject* g = target.get();
//     if (!g) throw NullReferenceError("Follower.target is none");

#include <stdexcept>
#include <string>

namespace korvex {

class NullReferenceError : public std::runtime_error {
public:
    /// `what_is_none` names the reference and says what is missing; what() is
    /// "null reference: " followed by it.
    explicit NullReferenceError(const std::string& what_is_none) : std::runtime_error("null reference: " + what_is_none) {}
};

}  // namespace korvex
