#pragma once
// The debugger's access token: random bytes from the system's CSPRNG as hex, printed in the address
// and required on every request; compared in constant time so that the time of a refusal says
// nothing about how much of a guess was right.

#include <string>
#include <string_view>

namespace korvex::cli {

/// 32 hex digits (128 bits) from getrandom(2). Throws std::runtime_error when the system gives no
/// random bytes.
std::string make_access_token();

/// Whether `given` is `token`, in time that depends only on their lengths.
bool token_matches(std::string_view given, std::string_view token);

}  // namespace korvex::cli
