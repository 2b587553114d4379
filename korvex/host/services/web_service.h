#pragma once
// The host's web-request service: GET requests with headers, carried outside the library and
// observed from the main thread. The default (backends/curl/) is polled once per frame as a FramePoller.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvex/host/services/web_request.h"

namespace korvex {

struct WebSettings {
    /// A whole request may take this long before it fails as a connection error.
    long timeout_ms = 30000;
    long connect_timeout_ms = 10000;
    /// Redirects followed per request; one more is a protocol error. A redirect from https to
    /// http is never followed (a protocol error).
    long max_redirects = 8;
    /// Bytes an answer's body may hold. An answer that announces more (Content-Length) fails at
    /// once, one whose body grows past it is stopped there; both as a data-processing error.
    std::uint64_t max_body_bytes = std::uint64_t{64} << 20;
    /// Certificate authorities for TLS; empty uses the system's.
    std::string ca_file;
    /// Wall-clock milliseconds a frame may wait for network activity while requests are in flight;
    /// negative: the world's frame time step. Nothing waits when no request is in flight.
    long frame_wait_ms = -1;
};

class WebService {
public:
    virtual ~WebService() = default;
    /// Starts a GET request. The request makes progress while the world runs frames; the handle
    /// stays valid for as long as someone holds it, also after the service has dropped it.
    virtual std::shared_ptr<WebRequest> get(std::string url, std::vector<WebHeader> headers = {}) = 0;
    /// Requests started and not yet complete.
    virtual std::size_t in_flight() const = 0;
};

}  // namespace korvex
