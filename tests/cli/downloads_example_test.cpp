// The download example through its script, and a run whose server never answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "cli_support.h"

namespace {

using korvex::test::read_file;

class DownloadsExample : public korvex::test::CliTest {
protected:
    /// Runs a shell command with stdout and stderr kept in out_ and err_; returns the exit status.
    int run(const std::string& command) {
        const korvex::test::CliResult r = shell(command);
        out_ = r.out;
        err_ = r.err;
        return r.status;
    }

    std::string out_, err_;
};

TEST_F(DownloadsExample, DumpsTheDownloadedTextAndCsv) {
    const std::string source = KORVEX_SOURCE_DIR;
    ASSERT_EQ(run("bash '" + source + "/examples/downloads.sh' '" + cli_ + "'"), 0) << err_;
    EXPECT_EQ(out_, read_file(source + "/tests/cli/golden/downloads_dump.json"))
        << "regenerate with: examples/downloads.sh <korvex> 2>/dev/null > tests/cli/golden/downloads_dump.json";
    EXPECT_NE(err_.find("Error downloading file: HTTP 404"), std::string::npos) << err_;
}

// The scene's expectations, checked strictly against the real server: the 404 line is expected.
TEST_F(DownloadsExample, TheExamplesExpectationsHoldAgainstItsServer) {
    const std::string source = KORVEX_SOURCE_DIR;
    EXPECT_EQ(run("bash '" + source + "/examples/downloads.sh' '" + cli_ + "' --check --fail-on error"), 0) << err_;
}

// Without its server the example is skipped by korvex test, not failed.
TEST_F(DownloadsExample, KorvexTestSkipsItUnlessTheNetworkFixtureIsOffered) {
    const std::string scene = std::string(KORVEX_SOURCE_DIR) + "/examples/downloads.json";
    ASSERT_EQ(run("'" + cli_ + "' test '" + scene + "'"), 0) << out_ << err_;
    EXPECT_NE(out_.find("SKIP "), std::string::npos) << out_;
    EXPECT_NE(out_.find("0 passed, 0 failed, 1 skipped"), std::string::npos) << out_;
}

// A listening socket that never accepts: the request is never answered, and the run still ends
// after its frames, with the download unfinished.
TEST_F(DownloadsExample, ARunEndsWithItsFramesWhenTheServerNeverAnswers) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/never";
    std::ofstream(dir_ / "scene.json")
        << R"({"format": "korvex-scene", "version": 1, "objects": [{"name": "O", "machines": [{
        "name": "M", "variables": [{"name": "text", "type": "text", "value": "unchanged"}],
        "events": ["OK", "FAIL"],
        "states": [{"name": "Fetch", "actions": [{"class": "DownloadTextFile", "params": {"url": ")" +
               url + R"(", "storeText": {"var": "text"}, "successEvent": "OK",
                                               "errorEvent": "FAIL"}}]}]}]}]})";
    const int status = run("'" + cli_ + "' run '" + (dir_ / "scene.json").string() + "' --frames 5 --dump -");
    ::close(fd);
    ASSERT_EQ(status, 0) << err_;
    EXPECT_NE(out_.find("\"state\": \"Fetch\""), std::string::npos) << out_;
    EXPECT_NE(out_.find("\"text\": \"unchanged\""), std::string::npos) << out_;
}

}  // namespace
