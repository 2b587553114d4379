#pragma once
// A web GET request as actions and routines observe it from the main thread. The web service that
// carries it (web_service.h) fills it in while the world polls the service once per frame.

#include <cstdint>
#include <string>
#include <vector>

#include "korvex/host/core/routine.h"
#include "korvex/host/core/text.h"

namespace korvex {

struct WebHeader {
    std::string name;
    std::string value;
};

/// How a request ended; InProgress until it has.
enum class WebResult : std::uint8_t {
    InProgress,
    Success,
    ConnectionError,      ///< no answer: refused, unresolved, timed out, TLS failure
    ProtocolError,        ///< an answer with HTTP status 400 or more, a malformed answer, too many redirects
    DataProcessingError,  ///< the body could not be read or decoded
};

class WebRequest : public Request {
public:
    WebRequest(std::string url, std::vector<WebHeader> headers) : url_(std::move(url)), headers_(std::move(headers)) {}

    const std::string& url() const { return url_; }
    const std::vector<WebHeader>& headers() const { return headers_; }

    bool is_done() const override { return result_ != WebResult::InProgress; }
    WebResult result() const { return result_; }
    /// 0 to 1; exactly 1 once the whole body has arrived, and never before.
    float progress() const { return progress_; }
    /// Empty on success; a readable reason otherwise.
    const std::string& error() const { return error_; }
    /// HTTP status of the answer; 0 when none arrived.
    long status() const { return status_; }
    /// The charset the answer named in its Content-Type, lower case; empty when it named none.
    const std::string& charset() const { return charset_; }
    /// The body's bytes as received.
    const std::string& body() const { return body_; }
    /// The body decoded by charset() (UTF-8 when it names none or one ICU does not know); bytes
    /// that do not decode become U+FFFD. An empty body gives empty text, not none.
    Text text() const;

    // Written by the service that carries the request.
    void set_progress(float progress) { progress_ = progress; }
    void append_body(const char* data, std::size_t size) { body_.append(data, size); }
    void set_status(long status) { status_ = status; }
    void set_charset(std::string charset) { charset_ = std::move(charset); }
    /// Ends the request. Success sets progress to exactly 1 and clears the error text.
    void complete(WebResult result, std::string error = {});

private:
    std::string url_;
    std::vector<WebHeader> headers_;
    WebResult result_ = WebResult::InProgress;
    float progress_ = 0.0f;
    std::string error_;
    long status_ = 0;
    std::string charset_;
    std::string body_;
};

}  // namespace korvex
