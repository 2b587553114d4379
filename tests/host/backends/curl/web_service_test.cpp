// The libcurl web-request service against real servers on 127.0.0.1: answers, failures, redirects,
// charsets, headers, progress, body limits, an https server and shutdown.

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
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
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || (listening && ::listen(fd_, 4) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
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

/// An https server on 127.0.0.1 with a self-signed certificate for that address, made at start;
/// `ca_file()` holds the certificate, for WebSettings::ca_file.
class TlsServer {
public:
    TlsServer() {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        if (!key || !cert) throw std::runtime_error("cannot make a test key");
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert.get(), name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
        for (const auto& [nid, value] :
             {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"},
              std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            if (!ext || !X509_add_ext(cert.get(), ext, -1)) throw std::runtime_error("cannot make a test certificate");
            X509_EXTENSION_free(ext);
        }
        if (!X509_sign(cert.get(), key.get(), EVP_sha256())) throw std::runtime_error("cannot sign a test certificate");

        std::string tmpl = (std::filesystem::temp_directory_path() / "korvex_ca_XXXXXX").string();
        const int fd = ::mkstemp(tmpl.data());
        FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "w");
        if (!out || !PEM_write_X509(out, cert.get()) || std::fclose(out) != 0)
            throw std::runtime_error("cannot write the test certificate");
        ca_file_ = tmpl;

        server_ = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
        if (!server_->is_valid()) throw std::runtime_error("cannot start the https test server");
    }
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;
    ~TlsServer() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
        std::filesystem::remove(ca_file_);
    }

    httplib::Server& routes() { return *server_; }
    void start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::yield();
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    const std::string& ca_file() const { return ca_file_; }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::string ca_file_;
    int port_ = 0;
    std::thread thread_;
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
            res.set_content(
                "a\xff"
                "b",
                "text/plain; charset=utf-8");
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
        server_.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // A body that never ends: chunks until the client goes away.
            res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'z');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server_.Get("/huge-length", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(std::size_t{10} << 30, "text/plain",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         static const std::string chunk(64 * 1024, 'z');
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        });
        server_.Get("/to-https",
                    [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(https_target_); });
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
    std::string https_target_;  ///< where /to-https redirects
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
        {refusing.url(), "Couldn't connect to server"},   {silent.url(), "Timeout was reached"},        {"", "URL"},
        {"file:///etc/hostname", "Unsupported protocol"}, {"ftp://127.0.0.1/", "Unsupported protocol"},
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

TEST_F(WebServiceTest, BodiesAboveTheLimitFailAndStopGrowing) {
    const struct {
        const char* path;
        std::uint64_t limit;
        WebResult result;
        std::string error;
    } cases[] = {
        {"/text", 12, WebResult::Success, ""},
        {"/chunked", 18, WebResult::Success, ""},
        {"/text", 11, WebResult::DataProcessingError,
         "answer too large: it announces 12 bytes (Content-Length), more than the limit of 11 bytes "
         "(WebSettings::max_body_bytes)"},
        {"/chunked", 17, WebResult::DataProcessingError,
         "answer too large: its body grew past the limit of 17 bytes (WebSettings::max_body_bytes); the transfer "
         "was stopped"},
        {"/endless", 1 << 20, WebResult::DataProcessingError,
         "answer too large: its body grew past the limit of 1048576 bytes (WebSettings::max_body_bytes); the "
         "transfer was stopped"},
        // The default limit, 64 MiB, refuses a 10 GiB length before any of the body arrives.
        {"/huge-length", WebSettings{}.max_body_bytes, WebResult::DataProcessingError,
         "answer too large: it announces 10737418240 bytes (Content-Length), more than the limit of 67108864 bytes "
         "(WebSettings::max_body_bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
        WebSettings settings;
        settings.max_body_bytes = c.limit;
        const auto r = service(settings).get(url(c.path));
        run_until_done(*r);
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->error(), c.error);
        EXPECT_LE(r->body().size(), c.limit);
        if (c.result != WebResult::Success) {
            EXPECT_LT(r->progress(), 1.0f);
        }
    }
}

TEST_F(WebServiceTest, HttpsWorksWithATrustedCertificateAndNeverRedirectsDownToHttp) {
    TlsServer tls;
    tls.routes().Get("/secure",
                     [](const httplib::Request&, httplib::Response& res) { res.set_content("over tls", "text/plain"); });
    tls.routes().Get("/to-secure", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/secure"); });
    tls.routes().Get("/to-http",
                     [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(url("/echo-header")); });
    tls.start();
    https_target_ = tls.url("/to-http");
    const std::string https_port = tls.url("").substr(std::string("https://127.0.0.1:").size());
    const std::string http_target = url("/echo-header");

    WebSettings settings;
    settings.ca_file = tls.ca_file();
    CurlWebService& web = service(settings);
    const struct {
        std::string url;
        WebResult result;
        std::string error;
    } cases[] = {
        {tls.url("/secure"), WebResult::Success, ""},
        {tls.url("/to-secure"), WebResult::Success, ""},
        {tls.url("/to-http"), WebResult::ProtocolError,
         "redirect refused: " + tls.url("/to-http") + " redirects to " + http_target +
             ", from https down to unencrypted http"},
        // http -> https -> http: the second hop is refused as well.
        {url("/to-https"), WebResult::ProtocolError,
         "redirect refused: " + tls.url("/to-http") + " redirects to " + http_target +
             ", from https down to unencrypted http"},
        // Credentials in the address do not reach the message.
        {"https://user:s3cret@127.0.0.1:" + https_port + "/to-http", WebResult::ProtocolError,
         "redirect refused: https://********@127.0.0.1:" + https_port + "/to-http redirects to " + http_target +
             ", from https down to unencrypted http"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto r = web.get(c.url);
        run_until_done(*r);
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->error(), c.error);
        if (c.result == WebResult::Success) {
            EXPECT_EQ(r->body(), "over tls");
        }
    }
    std::lock_guard lock(mutex_);
    EXPECT_EQ(requests_seen_, 0) << "the plain-http address was never asked";

    // Without the certificate's authority, the same server is a TLS failure.
    const auto untrusted = service().get(tls.url("/secure"));
    run_until_done(*untrusted);
    EXPECT_EQ(untrusted->result(), WebResult::ConnectionError);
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
