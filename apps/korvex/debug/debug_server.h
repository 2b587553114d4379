#pragma once
// The debugger's web server: the page, its data, the live state as Server-Sent Events and the
// controls as POSTs. It is a way into the process, so every request must carry the access token
// (403 otherwise), name the bound address in its Host header (403 otherwise, which stops a page
// of another site from reaching it through a name that resolves here), and stay within a small
// body; a control message that is not a JSON object of the right shape gets a 400. No answer
// carries a CORS header: other origins' pages cannot read it.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace korvex::cli {

class DebugSession;

/// The largest request body the server reads, in bytes.
inline constexpr std::size_t kMaxDebugRequestBody = 64 * 1024;

class DebugServer {
public:
    DebugServer(DebugSession& session, std::string token);
    ~DebugServer();

    /// Binds to `address` (an IPv4 or IPv6 literal of one interface) and `port` (0: any free
    /// port); the message when it cannot.
    std::optional<std::string> bind(const std::string& address, int port);
    /// "http://127.0.0.1:PORT/?token=...": the address to open.
    std::string url() const;
    /// Serves until stop(); false when listening failed.
    bool serve();
    void stop();

private:
    void routes();
    bool host_allowed(const std::string& host) const;

    DebugSession& session_;
    const std::string token_;
    std::unique_ptr<httplib::Server> server_;
    std::string host_;           // as a Host header names it: "127.0.0.1:PORT", "[::1]:PORT"
    std::string loopback_name_;  // "localhost:PORT" when bound to a loopback address
    std::string page_;
    std::atomic<int> streams_{0};
};

}  // namespace korvex::cli
