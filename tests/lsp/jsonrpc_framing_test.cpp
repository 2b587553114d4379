#include "jsonrpc_framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvex::lsp {
namespace {

/// A source that hands out `text` at most `chunk` bytes at a time, so that headers and bodies
/// arrive split.
FrameReader::Source chunks(std::string text, std::size_t chunk) {
    auto at = std::make_shared<std::size_t>(0);
    return [text = std::move(text), chunk, at](char* buffer, std::size_t size) {
        const std::size_t n = std::min({chunk, size, text.size() - *at});
        std::copy_n(text.data() + *at, n, buffer);
        *at += n;
        return n;
    };
}

std::vector<Frame> read_all(const std::string& text, std::size_t chunk, FrameLimits limits = {}) {
    FrameReader reader(chunks(text, chunk), limits);
    std::vector<Frame> out;
    for (Frame f = reader.next(); f.status != FrameStatus::end; f = reader.next()) out.push_back(f);
    return out;
}

TEST(JsonRpcFraming, ReadsMessagesWhateverTheChunksAre) {
    const std::string text =
        frame_message("{\"a\":1}") + "content-length:  2 \r\nContent-Type: x\r\n\r\n[]" + "Content-Length: 3\n\n{ }";
    for (std::size_t chunk : {1, 3, 7, 1000}) {
        const auto frames = read_all(text, chunk);
        ASSERT_EQ(frames.size(), 3u) << chunk;
        EXPECT_EQ(frames[0].body, "{\"a\":1}");
        EXPECT_EQ(frames[1].body, "[]");
        EXPECT_EQ(frames[2].body, "{ }");
    }
}

TEST(JsonRpcFraming, RefusesBadHeadersAndGoesOn) {
    struct Case {
        const char* header;
        const char* error;
    };
    const Case cases[] = {
        {"Content-Type: x\r\n\r\n", "no Content-Length header"},
        {"Content-Length: -4\r\n\r\n", "a header line is not valid"},
        {"Content-Length: 99999999999999999999999\r\n\r\n", "a header line is not valid"},
        {"Content-Length: 4 4\r\n\r\n", "a header line is not valid"},
        {"garbage\r\n\r\n", "a header line is not valid"},
    };
    for (const Case& c : cases) {
        const auto frames = read_all(std::string(c.header) + frame_message("{}"), 5);
        ASSERT_EQ(frames.size(), 2u) << c.header;
        EXPECT_EQ(frames[0].status, FrameStatus::bad_header) << c.header;
        EXPECT_EQ(frames[0].error, c.error) << c.header;
        EXPECT_EQ(frames[1].status, FrameStatus::message);
        EXPECT_EQ(frames[1].body, "{}");
    }
}

TEST(JsonRpcFraming, BoundsHeaderAndBody) {
    const FrameLimits limits{.max_header = 64, .max_body = 10};
    // A header longer than the limit is refused without being kept (its body, unknown, is read as
    // the next header), and so is a long body.
    const std::string text = "X-Long: " + std::string(10000, 'x') + "\r\nContent-Length: 2\r\n\r\n" +
                             frame_message(std::string(11, 'b')) + frame_message("{}");
    const auto frames = read_all(text, 4096, limits);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].status, FrameStatus::bad_header);
    EXPECT_EQ(frames[1].status, FrameStatus::too_large);
    EXPECT_EQ(frames[2].body, "{}");
}

TEST(JsonRpcFraming, EndsInTheMiddleOfAMessage) {
    for (const std::string& text : {std::string("Content-Length: 10\r\n\r\n{\"a\""), std::string("Content-Len")}) {
        EXPECT_TRUE(read_all(text, 3).empty()) << text;
    }
}

}  // namespace
}  // namespace korvex::lsp
