#include "korvex/host/backends/curl/curl_web_service.h"

#include <curl/curl.h>

#include "korvex/host/backends/curl/curl_library.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "korvex/host/services/web_address.h"

namespace korvex {

namespace {

constexpr float kMaxProgressInFlight = 0.99f;
constexpr long kMaxFrameWaitMs = 10000;

void init_curl_once() {
    static std::once_flag once;
    // Not thread-safe in itself; call_once makes it so for hosts that run several worlds.
    std::call_once(once, [] {
        const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) throw std::runtime_error(std::string("cannot initialise libcurl: ") + curl_easy_strerror(rc));
    });
}

std::string_view trim(std::string_view s) {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

/// The charset parameter of a Content-Type value, lower case; empty when there is none.
std::string charset_of(const char* content_type) {
    if (!content_type) return {};
    std::string_view rest(content_type);
    for (std::size_t semi = rest.find(';'); semi != std::string_view::npos; semi = rest.find(';')) {
        rest.remove_prefix(semi + 1);
        const std::string_view param = trim(rest.substr(0, rest.find(';')));
        const std::size_t eq = param.find('=');
        if (eq == std::string_view::npos || lower(trim(param.substr(0, eq))) != "charset") continue;
        std::string_view value = trim(param.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return lower(value);
    }
    return {};
}

WebResult classify(CURLcode rc) {
    switch (rc) {
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP_RETURNED_ERROR: return WebResult::ProtocolError;
        case CURLE_WRITE_ERROR:
        case CURLE_BAD_CONTENT_ENCODING: return WebResult::DataProcessingError;
        default:
            // Refused, unresolved, timed out, TLS failures, a malformed or empty address: no answer.
            return WebResult::ConnectionError;
    }
}

bool starts_with_no_case(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

/// One request on its way: the easy handle and what its callbacks fill in.
struct Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    std::uint64_t max_body_bytes = 0;
    /// Status code and reason phrase of the latest status line (no phrase in HTTP/2).
    long hop_status = 0;
    std::string reason;
    /// Set when a callback stopped the transfer: why, and as what outcome.
    std::string refusal;
    WebResult refusal_result = WebResult::ProtocolError;
    char error[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(header_list);
    }

    std::string error_text(CURLcode rc) const {
        std::string text = curl_easy_strerror(rc);
        const std::string_view detail = trim(error);
        if (!detail.empty() && detail != text) {
            text += ": ";
            text += detail;
        }
        return mask_user_info_in(text, request->url());
    }

    /// The address of the answer being received (the latest hop of a redirect chain).
    std::string current_url() const {
        char* url = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return request->url();
        return url;
    }

    /// Stops the transfer from a callback: libcurl ends it with a write error, and the outcome is
    /// this one instead.
    std::size_t refuse(WebResult result, std::string why) {
        refusal_result = result;
        refusal = std::move(why);
        return 0;
    }

    std::string limit_text() const { return std::to_string(max_body_bytes) + " bytes (WebSettings::max_body_bytes)"; }

    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        try {
            if (n > t->max_body_bytes - std::min<std::uint64_t>(t->max_body_bytes, t->request->body().size()))
                return t->refuse(WebResult::DataProcessingError, "answer too large: its body grew past the limit of " +
                                                                     t->limit_text() + "; the transfer was stopped");
            t->request->append_body(data, n);
        } catch (...) {
            return 0;  // libcurl ends the transfer with a write error
        }
        return n;
    }

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        const std::string_view line(data, n);
        try {
            // Each answer of a redirect chain starts with a status line: "HTTP/1.1 404 Not Found".
            if (line.starts_with("HTTP/")) {
                const std::size_t code = line.find(' ');
                const std::size_t phrase = code == std::string_view::npos ? code : line.find(' ', code + 1);
                t->hop_status = 0;
                if (code != std::string_view::npos) {
                    const std::size_t length = phrase == std::string_view::npos ? phrase : phrase - code - 1;
                    const std::string_view digits = trim(line.substr(code + 1, length));
                    std::from_chars(digits.data(), digits.data() + digits.size(), t->hop_status);
                }
                t->reason = phrase == std::string_view::npos ? std::string() : std::string(trim(line.substr(phrase + 1)));
                return n;
            }
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) return n;
            const std::string name = lower(trim(line.substr(0, colon)));
            const std::string_view value = trim(line.substr(colon + 1));
            if (name == "content-length") {
                std::uint64_t announced = 0;
                const auto [rest, ec] = std::from_chars(value.data(), value.data() + value.size(), announced);
                // A length too large for 64 bits is above any limit as well.
                if (ec == std::errc::result_out_of_range || (ec == std::errc() && announced > t->max_body_bytes))
                    return t->refuse(WebResult::DataProcessingError, "answer too large: it announces " + std::string(value) +
                                                                         " bytes (Content-Length), more than the limit of " +
                                                                         t->limit_text());
            } else if (name == "location" && t->hop_status >= 300 && t->hop_status < 400 &&
                       starts_with_no_case(value, "http:")) {
                const std::string from = t->current_url();
                if (starts_with_no_case(from, "https:"))
                    return t->refuse(WebResult::ProtocolError, "redirect refused: " + mask_user_info(from) +
                                                                   " redirects to " + mask_user_info(value) +
                                                                   ", from https down to unencrypted http");
            }
        } catch (...) {
            return 0;
        }
        return n;
    }
};

}  // namespace

struct CurlWebService::Transfers {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> list;
};

namespace {

template <class T>
void set_option(CURL* easy, CURLoption option, T value, const char* name) {
    const CURLcode rc = curl_easy_setopt(easy, option, value);
    if (rc != CURLE_OK)
        throw std::runtime_error(std::string("cannot set up a web request (") + name + "): " + curl_easy_strerror(rc));
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

CurlWebService::CurlWebService(FrameHooks& hooks, WebSettings settings)
    : hooks_(hooks), settings_(std::move(settings)), transfers_(std::make_unique<Transfers>()) {
    init_curl_once();
    transfers_->multi = curl_multi_init();
    if (!transfers_->multi) throw std::runtime_error("cannot start the web-request service: curl_multi_init failed");
    hooks_.add_poller(this);
}

CurlWebService::~CurlWebService() {
    hooks_.remove_poller(this);
    for (auto& t : transfers_->list) {
        curl_multi_remove_handle(transfers_->multi, t->easy);
        t->request->complete(WebResult::ConnectionError, "cancelled: the web service was shut down");
    }
    transfers_->list.clear();
    curl_multi_cleanup(transfers_->multi);
}

std::shared_ptr<WebRequest> CurlWebService::get(std::string url, std::vector<WebHeader> headers) {
    auto request = std::make_shared<WebRequest>(std::move(url), std::move(headers));
    // A line break in a header would let the caller's text write further header lines.
    for (const WebHeader& h : request->headers())
        if (h.name.empty() || has_line_break(h.name) || has_line_break(h.value) || h.name.find(':') != std::string::npos) {
            request->complete(
                WebResult::ProtocolError,
                "not sent: header \"" + h.name + "\" is empty or holds a colon or a line break in its name or value");
            return request;
        }

    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->easy = curl_easy_init();
    if (!t->easy)
        throw std::runtime_error("cannot start a web request to \"" + mask_user_info(request->url()) +
                                 "\": curl_easy_init failed");
    t->max_body_bytes = settings_.max_body_bytes;
    CURL* e = t->easy;
    set_option(e, CURLOPT_URL, request->url().c_str(), "url");
    set_option(e, CURLOPT_HTTPGET, 1L, "GET");
    set_option(e, CURLOPT_PROTOCOLS_STR, "http,https", "protocols");
    // The header callback refuses a redirect from any https hop to http; from an https start,
    // libcurl itself follows nothing but https as well.
    set_option(e, CURLOPT_REDIR_PROTOCOLS_STR, starts_with_no_case(request->url(), "https:") ? "https" : "http,https",
               "redirect protocols");
    set_option(e, CURLOPT_FOLLOWLOCATION, 1L, "follow redirects");
    set_option(e, CURLOPT_MAXREDIRS, settings_.max_redirects, "redirect limit");
    set_option(e, CURLOPT_TIMEOUT_MS, settings_.timeout_ms, "time-out");
    set_option(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.connect_timeout_ms, "connect time-out");
    // libcurl's defaults, set explicitly so that no build or later change can lose them.
    set_option(e, CURLOPT_SSL_VERIFYPEER, 1L, "peer verification");
    set_option(e, CURLOPT_SSL_VERIFYHOST, 2L, "host verification");
    if (!settings_.ca_file.empty()) set_option(e, CURLOPT_CAINFO, settings_.ca_file.c_str(), "certificate authorities");
    // Signals would reach the host's process; time-outs work without them here.
    set_option(e, CURLOPT_NOSIGNAL, 1L, "no signals");
    set_option(e, CURLOPT_USERAGENT, "korvex", "user agent");
    set_option(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body, "body callback");
    set_option(e, CURLOPT_WRITEDATA, static_cast<void*>(t.get()), "body callback data");
    set_option(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header, "header callback");
    set_option(e, CURLOPT_HEADERDATA, static_cast<void*>(t.get()), "header callback data");
    set_option(e, CURLOPT_ERRORBUFFER, t->error, "error buffer");
    set_option(e, CURLOPT_PRIVATE, static_cast<void*>(t.get()), "private");
    for (const WebHeader& h : request->headers()) {
        // "Name;" is libcurl's form for a header with an empty value ("Name:" would remove it).
        const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        curl_slist* grown = curl_slist_append(t->header_list, line.c_str());
        if (!grown) throw std::runtime_error("cannot start a web request: out of memory for its headers");
        t->header_list = grown;
    }
    if (t->header_list) set_option(e, CURLOPT_HTTPHEADER, t->header_list, "headers");

    const CURLMcode mc = curl_multi_add_handle(transfers_->multi, e);
    if (mc != CURLM_OK)
        throw std::runtime_error("cannot start a web request to \"" + mask_user_info(request->url()) +
                                 "\": " + curl_multi_strerror(mc));
    transfers_->list.push_back(std::move(t));
    return request;
}

std::size_t CurlWebService::in_flight() const { return transfers_->list.size(); }

void CurlWebService::poll() {
    if (transfers_->list.empty()) return;
    CURLM* multi = transfers_->multi;
    int running = 0;
    CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc == CURLM_OK && running > 0) {
        long wait = settings_.frame_wait_ms;
        if (wait < 0) wait = std::lround(static_cast<double>(hooks_.delta_time()) * 1000.0);
        wait = std::clamp(wait, 0L, kMaxFrameWaitMs);
        if (wait > 0) {
            mc = curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
            if (mc == CURLM_OK) mc = curl_multi_perform(multi, &running);
        }
    }
    if (mc != CURLM_OK) throw std::runtime_error(std::string("web-request service: ") + curl_multi_strerror(mc));

    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        const CURLcode rc = msg->data.result;
        auto it = std::find_if(transfers_->list.begin(), transfers_->list.end(),
                               [e](const std::unique_ptr<Transfer>& t) { return t->easy == e; });
        if (it == transfers_->list.end()) continue;
        Transfer& t = **it;
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        char* content_type = nullptr;
        curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &content_type);
        t.request->set_status(status);
        t.request->set_charset(charset_of(content_type));
        if (!t.refusal.empty()) {
            t.request->complete(t.refusal_result, t.refusal);
        } else if (rc == CURLE_UNSUPPORTED_PROTOCOL && starts_with_no_case(t.request->url(), "https:")) {
            // An https start is allowed, so only a redirect can have led to another scheme.
            char* target = nullptr;
            curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &target);
            t.request->complete(WebResult::ProtocolError,
                                "redirect refused: " + mask_user_info(t.current_url()) + " redirects to " +
                                    (target ? mask_user_info(target) : std::string("another scheme")) + ", away from https");
        } else if (rc != CURLE_OK) {
            t.request->complete(classify(rc), t.error_text(rc));
        } else if (status >= 400) {
            std::string text = "HTTP " + std::to_string(status);
            if (!t.reason.empty()) text += " " + t.reason;
            t.request->complete(WebResult::ProtocolError, std::move(text));
        } else {
            t.request->complete(WebResult::Success);
        }
        curl_multi_remove_handle(multi, e);
        transfers_->list.erase(it);
    }

    for (const auto& t : transfers_->list) {
        curl_off_t length = -1;
        // Unknown length (-1) leaves progress at 0 until the body is complete.
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length <= 0) continue;
        const double fraction = static_cast<double>(t->request->body().size()) / static_cast<double>(length);
        t->request->set_progress(std::min(kMaxProgressInFlight, static_cast<float>(fraction)));
    }
}

std::unique_ptr<WebService> make_default_web_service(FrameHooks& hooks, WebSettings settings) {
    return std::make_unique<CurlWebService>(hooks, std::move(settings));
}

}  // namespace korvex
