// The libcurl web-request service against real servers on 127.0.0.1: answers, failures, redirects,
// charsets, headers, progress and shutdown.

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "korvex/host/backends/curl/curl_web_service.h"
#include "korvex/host/world.h"

namespace korvex::test {
namespace {

using testing::HasSubstr;

/// A TCP socket on 127.0.0.1 that accepts nothing: bound only, a connection is refused; also
/// listening, the kernel completes the handshake and the request is never answered.
class SilentSocket {
public:
    explicit SilentSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            (listening && ::listen(fd_, 4) != 0) || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot set up a loopback socket");
        port_ = ntohs(addr.sin_port);
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;
    ~SilentSocket() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class WebServiceTest : public testing::Test {
protected:
    WebServiceTest() {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello\r\nworld", "text/plain");
        });
        server_.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                if (offset == 0) sink.write("part one, ", 10);
                else if (offset == 10) sink.write("part two", 8);
                else sink.done();
                return true;
            });
        });
        server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such file", "text/plain");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server_.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("caf\xe9", "text/plain; Charset=\"ISO-8859-1\"");
        });
        server_.Get("/unknown-charset", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("caf\xc3\xa9", "text/plain; charset=x-no-such-charset");
        });
        server_.Get("/bad-utf8", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("a\xff" "b", "text/plain; charset=utf-8");
        });
        server_.Get(R"(/r/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int n = std::stoi(req.matches[1]);
            if (n > 0) res.set_redirect("/r/" + std::to_string(n - 1));
            else res.set_content("end of the chain", "text/plain");
        });
        server_.Get("/echo-header", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++requests_seen_;
            res.set_content(req.get_header_value("X-Korvex-Token") + "|" + req.get_header_value("X-Empty"), "text/plain");
        });
        server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            // Half of a ten-byte body, then the rest once the test releases it.
            res.set_content_provider(10, "text/plain", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset == 0) return sink.write("hello", 5);
                std::unique_lock lock(mutex_);
                released_cv_.wait(lock, [this] { return released_; });
                return sink.write("world", 5);
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();  // so that stop() below is not lost
    }
    ~WebServiceTest() override {
        release();
        world_.set_web(nullptr);
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    CurlWebService& service(WebSettings settings = {}) {
        auto s = std::make_unique<CurlWebService>(world_, settings);
        CurlWebService& ref = *s;
        world_.set_web(std::move(s));
        return ref;
    }

    /// Runs frames until the request is done or a generous frame cap is reached.
    void run_until_done(const WebRequest& r) {
        for (int i = 0; i < 3000 && !r.is_done(); ++i) world_.step();
        ASSERT_TRUE(r.is_done()) << r.url() << " still in flight";
    }

    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        released_cv_.notify_all();
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
    int requests_seen_ = 0;
    Registry registry_;
    World world_{registry_};
};

struct Answer {
    const char* path;
    WebResult result;
    long status;
    const char* error;  ///< expected text, or a part of it for curl's own messages
    std::u16string text;
};

TEST_F(WebServiceTest, AnswersBecomeOutcomesStatusesAndText) {
    const Answer answers[] = {
        {"/text", WebResult::Success, 200, "", u"hello\r\nworld"},
        {"/chunked", WebResult::Success, 200, "", u"part one, part two"},
        {"/empty", WebResult::Success, 200, "", u""},
        {"/missing", WebResult::ProtocolError, 404, "HTTP 404 Not Found", u"no such file"},
        {"/broken", WebResult::ProtocolError, 500, "HTTP 500 Internal Server Error", u""},
        {"/latin1", WebResult::Success, 200, "", u"caf\u00e9"},
        {"/unknown-charset", WebResult::Success, 200, "", u"caf\u00e9"},
        {"/bad-utf8", WebResult::Success, 200, "", u"a\uFFFDb"},
        {"/r/3", WebResult::Success, 200, "", u"end of the chain"},
        {"/r/4", WebResult::ProtocolError, 302, "Maximum (3) redirects followed", u""},
    };
    WebSettings settings;
    settings.max_redirects = 3;
    CurlWebService& web = service(settings);
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.path);
        const auto r = web.get(url(a.path));
        run_until_done(*r);
        EXPECT_EQ(r->result(), a.result);
        EXPECT_EQ(r->status(), a.status);
        if (a.result == WebResult::Success) {
            EXPECT_EQ(r->error(), "");
            EXPECT_EQ(r->progress(), 1.0f);
            EXPECT_FALSE(r->text().is_none());
            EXPECT_EQ(r->text().view(), a.text);
        } else {
            EXPECT_THAT(r->error(), HasSubstr(a.error));
        }
    }
    EXPECT_EQ(web.in_flight(), 0u);
}

TEST_F(WebServiceTest, RequestsThatGetNoAnswerAreConnectionErrors) {
    SilentSocket refusing(false), silent(true);
    WebSettings settings;
    settings.timeout_ms = 300;
    CurlWebService& web = service(settings);
    const struct {
        std::string url;
        const char* error;
    } cases[] = {
        {refusing.url(), "Couldn't connect to server"},
        {silent.url(), "Timeout was reached"},
        {"", "URL"},
        {"file:///etc/hostname", "Unsupported protocol"},
        {"ftp://127.0.0.1/", "Unsupported protocol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto r = web.get(c.url);
        run_until_done(*r);
        EXPECT_EQ(r->result(), WebResult::ConnectionError);
        EXPECT_THAT(r->error(), HasSubstr(c.error));
        EXPECT_EQ(r->status(), 0);
        EXPECT_LT(r->progress(), 1.0f);
        EXPECT_EQ(r->body(), "");
    }
}

TEST_F(WebServiceTest, HeadersReachTheServerAndLineBreaksInThemAreRefused) {
    CurlWebService& web = service();
    const auto sent = web.get(url("/echo-header"), {{"X-Korvex-Token", "abc 123"}, {"X-Empty", ""}});
    run_until_done(*sent);
    EXPECT_EQ(sent->result(), WebResult::Success);
    EXPECT_EQ(sent->body(), "abc 123|");

    const auto injected = web.get(url("/echo-header"), {{"X-Korvex-Token", "a\r\nX-Admin: 1"}});
    EXPECT_TRUE(injected->is_done());
    EXPECT_EQ(injected->result(), WebResult::ProtocolError);
    EXPECT_THAT(injected->error(), HasSubstr("X-Korvex-Token"));
    world_.step();
    std::lock_guard lock(mutex_);
    EXPECT_EQ(requests_seen_, 1);
}

TEST_F(WebServiceTest, ProgressReachesOneOnlyWhenTheBodyIsComplete) {
    CurlWebService& web = service();
    const auto r = web.get(url("/held"));
    for (int i = 0; i < 3000 && r->progress() == 0.0f; ++i) world_.step();
    EXPECT_GT(r->progress(), 0.0f);
    EXPECT_LT(r->progress(), 1.0f);
    EXPECT_FALSE(r->is_done());
    EXPECT_EQ(web.in_flight(), 1u);

    release();
    run_until_done(*r);
    EXPECT_EQ(r->result(), WebResult::Success);
    EXPECT_EQ(r->progress(), 1.0f);
    EXPECT_EQ(r->body(), "helloworld");
}

TEST_F(WebServiceTest, RequestsInFlightAreCancelledWhenTheServiceGoes) {
    const auto r = service().get(url("/held"));
    world_.step();
    world_.set_web(nullptr);
    EXPECT_EQ(r->result(), WebResult::ConnectionError);
    EXPECT_EQ(r->error(), "cancelled: the web service was shut down");
    world_.step();  // the service is no longer polled
}

TEST_F(WebServiceTest, TheWorldMakesTheDefaultServiceAtFirstUse) {
    const auto r = world_.web().get(url("/text"));
    run_until_done(*r);
    EXPECT_EQ(r->result(), WebResult::Success);
}

}  // namespace
}  // namespace korvex::test
