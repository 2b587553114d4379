// The debugger's web server: the page, its data, the live state as Server-Sent Events and the
// controls as POSTs. It is a way into the process, so every request must carry the access token
// (403 otherwise), name the bound address in its Host header (403 otherwise, which stops a page
// of another site from reaching it through a name that resolves here), and stay within a small
// body; a control message that is not a JSON object of the right shape gets a 400. No answer
// carries a CORS header: other origins' pages cannot read it.
//
// Built as the module the runner loads for `korvex debug` (debug_http.h).

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "../access_token.h"
#include "debug_http.h"

namespace korvex::cli::debug_http {

namespace {

using Json = nlohmann::json;

/// Event streams open at once; each holds one of the server's threads.
constexpr int kMaxStreams = 8;
constexpr int kServerThreads = 16;
/// Deeper JSON than this is refused before it is parsed: no control message nests so far.
constexpr int kMaxJsonDepth = 32;

void send(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    res.set_content(reply.body, "application/json; charset=utf-8");
}

void refuse(httplib::Response& res, int status, const std::string& message) {
    send(res, {status, Json{{"error", message}}.dump(-1, ' ', false, Json::error_handler_t::replace)});
}

/// The nesting depth of JSON text, counting brackets outside strings.
int json_depth(const std::string& text) {
    int depth = 0, most = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            most = std::max(most, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return most;
}

class HttpServer final : public Server {
public:
    HttpServer(Host& host, std::string token) : host_(host), token_(std::move(token)) {
        server_.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
        server_.set_payload_max_length(kMaxRequestBody);
        server_.set_keep_alive_max_count(100);
        routes();
    }
    ~HttpServer() override { stop(); }

    std::optional<std::string> bind(const std::string& address, int port) override;
    std::string url() const override { return "http://" + bound_ + "/?token=" + token_; }
    bool serve() override { return server_.listen_after_bind(); }
    void stop() override {
        if (server_.is_running()) server_.stop();
    }

private:
    void routes();
    bool host_allowed(const std::string& host) const {
        return host == bound_ || (!loopback_name_.empty() && host == loopback_name_);
    }

    Host& host_;
    const std::string token_;
    httplib::Server server_;
    std::string bound_;          // as a Host header names it: "127.0.0.1:PORT", "[::1]:PORT"
    std::string loopback_name_;  // "localhost:PORT" when bound to a loopback address
    std::string page_;
    std::string page_policy_;
    std::atomic<int> streams_{0};
};

std::optional<std::string> HttpServer::bind(const std::string& address, int port) {
    in_addr v4{};
    in6_addr v6{};
    const bool is_v4 = ::inet_pton(AF_INET, address.c_str(), &v4) == 1;
    const bool is_v6 = !is_v4 && ::inet_pton(AF_INET6, address.c_str(), &v6) == 1;
    if (!is_v4 && !is_v6) return "--bind takes an IPv4 or IPv6 address such as 127.0.0.1, got \"" + address + "\"";
    if ((is_v4 && v4.s_addr == htonl(INADDR_ANY)) || (is_v6 && IN6_IS_ADDR_UNSPECIFIED(&v6)))
        return "--bind takes the address of one interface, not " + address +
               " (every interface): a request's Host header is checked against it";
    if (port < 0 || port > 65535) return "--port must be from 0 to 65535";
    int bound = port;
    if (port == 0) bound = server_.bind_to_any_port(address);
    else if (!server_.bind_to_port(address.c_str(), port)) bound = -1;
    if (bound <= 0)
        return "cannot listen on " + address + " port " + std::to_string(port) + " (in use, or not an address here)";
    const std::string name = is_v6 ? "[" + address + "]" : address;
    bound_ = name + ":" + std::to_string(bound);
    const bool loopback = (is_v4 && (ntohl(v4.s_addr) >> 24) == 127) || (is_v6 && IN6_IS_ADDR_LOOPBACK(&v6));
    if (loopback) loopback_name_ = "localhost:" + std::to_string(bound);
    page_ = host_.page();
    page_policy_ = host_.page_policy();
    return std::nullopt;
}

void HttpServer::routes() {
    httplib::Server& s = server_;
    // Before any route: the Host header, then the token. Neither message repeats what was sent.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("X-Frame-Options", "DENY");
        if (!host_allowed(req.get_header_value("Host"))) {
            refuse(res, 403, "the Host header must be " + bound_);
            return httplib::Server::HandlerResponse::Handled;
        }
        std::string given = req.get_param_value("token");
        if (given.empty()) given = req.get_header_value("X-Korvex-Token");
        if (!token_matches(given, token_)) {
            refuse(res, 403, "this address needs the debugger's token, as printed when it started");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
        std::string what = "unknown failure";
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {}
        refuse(res, 500, "the debugger failed to answer: " + what);
    });
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 404) refuse(res, 404, "no such address here");
        else if (res.status == 413)
            refuse(res, 413, "the request body is larger than " + std::to_string(kMaxRequestBody) + " bytes");
        else refuse(res, res.status, "the request was refused (" + std::to_string(res.status) + ")");
    });

    s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Security-Policy", page_policy_);
        res.set_content(page_, "text/html; charset=utf-8");
    });
    s.Get("/data", [this](const httplib::Request&, httplib::Response& res) { send(res, host_.data()); });
    s.Get("/camera", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(host_.camera(), "application/json; charset=utf-8");
    });
    s.Get("/state", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(host_.state().json, "application/json; charset=utf-8");
    });
    s.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
        if (streams_.fetch_add(1) >= kMaxStreams) {
            streams_.fetch_sub(1);
            refuse(res, 503, "too many pages are connected; close one");
            return;
        }
        auto seen = std::make_shared<std::uint64_t>(0);
        res.set_header("X-Accel-Buffering", "no");
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, seen](std::size_t, httplib::DataSink& sink) {
                // The latest state at once, then each newer one; a comment every 15 s keeps the
                // connection open through idle times. A page that connects again starts from the
                // state as it is.
                const State now = host_.wait_state(*seen, std::chrono::seconds(15));
                if (host_.stopped()) {
                    sink.done();
                    return false;
                }
                std::string chunk;
                if (now.version > *seen) {
                    *seen = now.version;
                    chunk = "event: state\ndata: " + now.json + "\n\n";
                } else {
                    chunk = ": idle\n\n";
                }
                return sink.write(chunk.data(), chunk.size());
            },
            [this](bool) { streams_.fetch_sub(1); });
    });
    s.Post("/control", [this](const httplib::Request& req, httplib::Response& res) {
        if (json_depth(req.body) > kMaxJsonDepth) {
            refuse(res, 400, "the control message nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            return;
        }
        Json message;
        try {
            message = Json::parse(req.body);
        } catch (const Json::exception& e) {
            refuse(res, 400, std::string("the control message is not JSON: ") + e.what());
            return;
        }
        send(res, host_.control(message));
    });
}

}  // namespace

}  // namespace korvex::cli::debug_http

extern "C" [[gnu::visibility("default")]] korvex::cli::debug_http::Server* korvex_debug_http_server_1(
    korvex::cli::debug_http::Host& host, const std::string& token) {
    return new korvex::cli::debug_http::HttpServer(host, token);
}
