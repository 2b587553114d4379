// DownloadTextFile and DownloadCSV in scenes, against a real HTTP server on 127.0.0.1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "korvex/data_web/download_csv.h"
#include "korvex/data_web/register_data_web.h"
#include "korvex/host/register_host.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/scene_file/scene_loader.h"
#include "korvex/host/world.h"

#include "data_web_support.h"

namespace korvex::test {
namespace {

// Holds a pair, a lone carriage return and a lone line feed, so one body shows each kind of line
// end.
constexpr const char* kCsvBody = "a,b\r\nc,d\re,f\n";

/// The two actions' names for their result variable and their two events.
struct ActionShape {
    const char* action;
    const char* store;
    const char* ok_event;
    const char* fail_event;
    const char* fail_prefix;
};
constexpr ActionShape kTextFile{"DownloadTextFile", "storeText", "successEvent", "errorEvent", "Error downloading file: "};
constexpr ActionShape kCsv{"DownloadCSV", "storeResult", "downloadCompleteEvent", "downloadFailedEvent",
                           "Download failed: "};

class DownloadTest : public BehaviourWorld {
protected:
    DownloadTest() : BehaviourWorld(data_web_registry()) {
        server_.Get("/data.csv",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content(kCsvBody, "text/csv"); });
        server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
        server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            released_cv_.wait(lock, [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();  // so that stop() below is not lost
    }
    ~DownloadTest() override {
        release();
        world_->set_web(nullptr);
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // `released_` stays true, so from then on /held answers at once.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        released_cv_.notify_all();
    }

    /// One machine: "Fetch" runs the action on the variables url and result, then "Done" on its
    /// success event or "Failed" on its failure event; "AGAIN" re-enters "Fetch".
    StateMachine& load(const ActionShape& a, const std::string& address) {
        const std::string scene = R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "Loader", "machines": [{
            "name": "M",
            "variables": [{"name": "url", "type": "text", "value": ")" +
                                  address + R"("},
                          {"name": "result", "type": "text", "value": "before"}],
            "events": ["OK", "FAIL", "AGAIN"],
            "states": [
              {"name": "Fetch", "actions": [{"class": ")" +
                                  a.action + R"(", "params": {
                  "url": {"var": "url"}, ")" +
                                  a.store + R"(": {"var": "result"},
                  ")" + a.ok_event +
                                  R"(": "OK", ")" + a.fail_event + R"(": "FAIL"}}],
               "transitions": [{"event": "OK", "to": "Done"}, {"event": "FAIL", "to": "Failed"},
                               {"event": "AGAIN", "to": "Fetch"}]},
              {"name": "Done"}, {"name": "Failed"}]}]}]})";
        const LoadResult loaded = load_text(scene, "download.json");
        EXPECT_TRUE(loaded.ok()) << first_error(loaded);
        return *world_->machines().at(0);
    }

    static std::string state_of(const StateMachine& m) { return m.active_state() ? m.active_state()->name() : "-"; }
    static Text result(StateMachine& m) { return m.find_variable("result")->get<Text>(); }

    /// Runs frames until the machine has left "Fetch", with a generous cap.
    void run_until_settled(const StateMachine& m) {
        for (int i = 0; i < 3000 && (i == 0 || state_of(m) == "Fetch"); ++i) world_->step();
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
};

TEST_F(DownloadTest, SuccessStoresTheBodyTheCsvActionWithLineFeedsOnly) {
    const struct {
        const ActionShape* shape;
        const char* path;
        std::u16string stored;
    } cases[] = {
        {&kTextFile, "/data.csv", u"a,b\r\nc,d\re,f\n"},
        {&kCsv, "/data.csv", u"a,b\nc,d\ne,f\n"},
        {&kTextFile, "/empty", u""},
        {&kCsv, "/empty", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape->action) + " " + c.path);
        world_->scene().unload_all();
        StateMachine& m = load(*c.shape, url(c.path));
        run_until_settled(m);
        EXPECT_EQ(state_of(m), "Done");
        EXPECT_FALSE(result(m).is_none());
        EXPECT_EQ(result(m).view(), c.stored);
    }
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(DownloadTest, FailuresLogTheErrorSendTheFailureEventAndKeepTheVariable) {
    const struct {
        const ActionShape* shape;
        std::string address;
        std::string line;  ///< the error line's text after the action's prefix, or its start
    } cases[] = {
        {&kTextFile, url("/missing"), "HTTP 404 Not Found"},
        {&kCsv, url("/missing"), "HTTP 404 Not Found"},
        {&kCsv, "", "URL using bad/illegal format or missing URL"},  // the CSV action does not check the address
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape->action) + " " + c.address);
        world_->scene().unload_all();
        log_->lines.clear();
        StateMachine& m = load(*c.shape, c.address);
        run_until_settled(m);
        EXPECT_EQ(state_of(m), "Failed");
        EXPECT_EQ(result(m).view(), u"before");
        ASSERT_EQ(log_->lines.size(), 1u);
        EXPECT_EQ(log_->lines[0].level, LogLevel::Error);
        EXPECT_THAT(log_->lines[0].text, testing::HasSubstr(std::string(c.shape->fail_prefix) + c.line));
    }
}

TEST_F(DownloadTest, TextFileWithAnEmptyAddressFailsInTheSameFrameWithoutARequest) {
    StateMachine& m = load(kTextFile, "");
    world_->step();
    EXPECT_EQ(state_of(m), "Failed");
    EXPECT_EQ(world_->web().in_flight(), 0u);
    EXPECT_TRUE(log_->contains(LogLevel::Error, "URL is empty or null."));
    EXPECT_EQ(result(m).view(), u"before");
}

TEST_F(DownloadTest, EachCsvEntryStoresTheAnswerToItsOwnRequest) {
    StateMachine& m = load(kCsv, url("/data.csv"));
    world_->step();
    // Enter again before the first answer is read: the second request is held by the server.
    m.find_variable("url")->get<Text>() = Text::from_utf8(url("/held"));
    world_->broadcast("AGAIN");
    auto* action = dynamic_cast<DownloadCSV*>(m.active_state()->actions().at(0).get());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->www->url(), url("/held"));
    run_until_settled(m);
    EXPECT_EQ(state_of(m), "Done");
    EXPECT_EQ(result(m).view(), u"a,b\nc,d\ne,f\n");
    EXPECT_FALSE(action->www->is_done());
}

TEST(DownloadCsvLineEnds, PairsThenLoneCarriageReturnsBecomeLineFeeds) {
    // Replacing the pair first gives \r\n\n\r, and the two lone returns then make four line feeds.
    // Treating the newly formed \r\n as another pair would leave only three.
    EXPECT_EQ(DownloadCSV::normalise_line_ends(Text(u"\r\r\n\n\r")).view(), u"\n\n\n\n");
    EXPECT_EQ(DownloadCSV::normalise_line_ends(Text::empty_text()), Text::empty_text());
}

}  // namespace
}  // namespace korvex::test
