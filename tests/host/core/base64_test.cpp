#include "korvex/host/core/base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvex {
namespace {

TEST(Base64, EncodesTheStandardVectorsInBothForms) {
    // RFC 4648's test vectors, and a group with every bit set and the alphabet's last two letters.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xff\xfe", "///+"},
    };
    for (const auto& [bytes, encoded] : cases) {
        EXPECT_EQ(base64_encode(bytes), encoded) << bytes;
        const std::u16string wide =
            base64_encode_utf16(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        EXPECT_EQ(std::string(wide.begin(), wide.end()), encoded) << bytes;
    }
}

TEST(Base64, LongInputsGiveWhatTheSimpleLoopGives) {
    // Long enough for the 12-byte blocks, with each length of the last group.
    const auto simple = [](std::string_view bytes) {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            std::uint32_t v = 0;
            for (std::size_t k = 0; k < 3; ++k)
                v = v << 8 | (i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0u);
            const std::size_t letters = std::min<std::size_t>(4, (bytes.size() - i) * 4 / 3 + 1);
            for (std::size_t k = 0; k < 4; ++k) out += k < letters ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
        }
        return out;
    };
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i * 37 + 11);
    for (std::size_t size : {16u, 17u, 28u, 29u, 30u, 99u, 100u}) {
        const std::string_view part(bytes.data(), size);
        EXPECT_EQ(base64_encode(part), simple(part)) << size;
        const std::u16string wide =
            base64_encode_utf16(std::span(reinterpret_cast<const unsigned char*>(part.data()), size));
        EXPECT_EQ(std::string(wide.begin(), wide.end()), simple(part)) << size;
    }
}

}  // namespace
}  // namespace korvex
