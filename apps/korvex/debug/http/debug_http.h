#pragma once
// What passes between the runner and the debugger's web server. The server and the HTTP library
// under it (with its TLS and compression libraries) live in a module of their own that the runner
// loads only for `korvex debug`, so that no other command pays for loading them at start. The two
// sides meet only through the virtual calls below and the one factory the module exports: the
// runner exports nothing, and the module reaches no symbol of the runner.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace korvex::cli::debug_http {

/// The largest request body the server reads, in bytes.
inline constexpr std::size_t kMaxRequestBody = 64 * 1024;

/// An answer: an HTTP status and its JSON body.
struct Reply {
    int status = 200;
    std::string body;
};

/// A published state of the run and its version.
struct State {
    std::uint64_t version = 0;
    std::string json;
};

/// What the server asks of the run; the runner implements it over its session. Called from the
/// server's threads.
class [[gnu::visibility("default")]] Host {
public:
    virtual ~Host() = default;
    virtual Reply data() = 0;
    virtual Reply control(const nlohmann::json& message) = 0;
    virtual std::string camera() = 0;
    virtual State state() = 0;
    virtual State wait_state(std::uint64_t after, std::chrono::milliseconds timeout) = 0;
    virtual bool stopped() = 0;
    /// The page and its Content-Security-Policy, asked for once the server is bound.
    virtual std::string page() = 0;
    virtual std::string page_policy() = 0;
};

/// The server, made by the module's factory; deleting it stops it.
class [[gnu::visibility("default")]] Server {
public:
    virtual ~Server() = default;
    /// Binds to `address` (an IPv4 or IPv6 literal of one interface) and `port` (0: any free
    /// port); the message when it cannot.
    virtual std::optional<std::string> bind(const std::string& address, int port) = 0;
    /// "http://127.0.0.1:PORT/?token=...": the address to open.
    virtual std::string url() const = 0;
    /// Serves until stop(); false when listening failed.
    virtual bool serve() = 0;
    virtual void stop() = 0;
};

/// The factory: a server over `host` that asks every request for `token`. The number in its name
/// changes with any change of these classes, so that a module left from another build is refused by
/// name instead of being called with the wrong layout.
using MakeServer = Server* (*)(Host& host, const std::string& token);
inline constexpr char kMakeServerSymbol[] = "korvex_debug_http_server_1";

}  // namespace korvex::cli::debug_http
