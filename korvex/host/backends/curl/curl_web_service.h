#pragma once
// The default web-request service: libcurl's multi interface, driven from the world's poller pass
// on the main thread. No thread of ours runs; transfers move only while poll() runs.
//
// Waiting: while requests are in flight, poll() waits for network activity for at most one frame
// step of wall-clock time (WebSettings::frame_wait_ms), so that a headless run, whose frames take
// microseconds, gives a request the time it needs without a run ever outlasting its frames by more
// than that. With nothing in flight poll() returns at once.
//
// Limits: the header and body callbacks stop a transfer whose Content-Length or body exceeds
// WebSettings::max_body_bytes, and one whose https hop redirects to http; such a request ends with
// a text that says so instead of libcurl's write error. Addresses in error texts have their
// user-info masked.
//
// Shutdown: requests still in flight when the service is destroyed complete as ConnectionError
// "cancelled: the web service was shut down"; holders of their handles read that outcome.

#include <memory>

#include "korvex/host/services/frame_hooks.h"
#include "korvex/host/services/web_service.h"

namespace korvex {

class CurlWebService final : public WebService, public FramePoller {
public:
    /// Registers itself as a poller of `hooks` (the world), which must outlive it.
    CurlWebService(FrameHooks& hooks, WebSettings settings);
    CurlWebService(const CurlWebService&) = delete;
    CurlWebService& operator=(const CurlWebService&) = delete;
    ~CurlWebService() override;

    std::shared_ptr<WebRequest> get(std::string url, std::vector<WebHeader> headers = {}) override;
    std::size_t in_flight() const override;
    /// Moves every transfer on, waiting for network activity as the header comment says.
    void poll() override;

    const WebSettings& settings() const { return settings_; }

private:
    struct Transfers;
    FrameHooks& hooks_;
    WebSettings settings_;
    std::unique_ptr<Transfers> transfers_;
};

std::unique_ptr<WebService> make_default_web_service(FrameHooks& hooks, WebSettings settings = {});

}  // namespace korvex
