#include "debug_server.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "debug_session.h"
#include "http/debug_http.h"
#include "korvex/host/core/on_demand_library.h"
#include "live_page.h"

namespace korvex::cli {

namespace {

/// The session as the server's module reaches it.
class SessionHost final : public debug_http::Host {
public:
    explicit SessionHost(DebugSession& session) : session_(session) {}

    debug_http::Reply data() override { return reply(session_.data()); }
    debug_http::Reply control(const nlohmann::json& message) override { return reply(session_.control(message)); }
    std::string camera() override { return session_.camera(); }
    debug_http::State state() override { return published(session_.state()); }
    debug_http::State wait_state(std::uint64_t after, std::chrono::milliseconds timeout) override {
        return published(session_.wait_state(after, timeout));
    }
    bool stopped() override { return session_.stopped(); }
    std::string page() override { return live_page(session_); }
    std::string page_policy() override { return live_page_policy(); }

private:
    static debug_http::Reply reply(DebugReply r) { return {r.status, std::move(r.body)}; }
    static debug_http::State published(DebugSession::Published p) { return {p.version, std::move(p.json)}; }

    DebugSession& session_;
};

/// The module's factory; the module stays loaded for the life of the process, as its threads may.
debug_http::MakeServer server_factory() {
    std::error_code failed;
    const std::filesystem::path runner = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed)
        throw std::runtime_error("korvex debug cannot find its own file to find its server module: " + failed.message());
    static const OnDemandLibrary module(debug_server_module_path(runner.string()), "the debugger");
    debug_http::MakeServer make = nullptr;
    module.resolve(make, debug_http::kMakeServerSymbol);
    return make;
}

}  // namespace

std::string debug_server_module_path(const std::string& runner) {
    return (std::filesystem::path(runner).parent_path() / KORVEX_DEBUG_SERVER_MODULE).lexically_normal().string();
}

DebugServer::DebugServer(DebugSession& session, std::string token)
    : token_(std::move(token)), host_(std::make_unique<SessionHost>(session)) {}

DebugServer::~DebugServer() {
    stop();
    server_.reset();
}

std::optional<std::string> DebugServer::bind(const std::string& address, int port) {
    if (!server_) {
        try {
            server_.reset(server_factory()(*host_, token_));
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    }
    return server_->bind(address, port);
}

std::string DebugServer::url() const { return server_ ? server_->url() : std::string(); }

bool DebugServer::serve() { return server_ && server_->serve(); }

void DebugServer::stop() {
    if (server_) server_->stop();
}

}  // namespace korvex::cli
