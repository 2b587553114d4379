#pragma once
// The debugger's web server as the runner sees it. The server itself (the Host and token checks,
// the size limit, the routes, the event stream) is in a module loaded when `korvex debug` binds
// (http/debug_http.h): the HTTP library brings TLS and compression libraries along, which no other
// command should load at start. The module is found relative to the runner's own file, in the
// build tree and once installed alike.

#include <memory>
#include <optional>
#include <string>

namespace korvex::cli {

namespace debug_http {
class Host;
class Server;
}  // namespace debug_http

class DebugSession;

class DebugServer {
public:
    DebugServer(DebugSession& session, std::string token);
    ~DebugServer();

    /// Loads the server's module, then binds to `address` (an IPv4 or IPv6 literal of one
    /// interface) and `port` (0: any free port); the message when either fails.
    std::optional<std::string> bind(const std::string& address, int port);
    /// "http://127.0.0.1:PORT/?token=...": the address to open.
    std::string url() const;
    /// Serves until stop(); false when listening failed.
    bool serve();
    void stop();

private:
    const std::string token_;
    std::unique_ptr<debug_http::Host> host_;
    std::unique_ptr<debug_http::Server> server_;
};

/// Where the runner at `runner` looks for the server's module.
std::string debug_server_module_path(const std::string& runner);

}  // namespace korvex::cli
