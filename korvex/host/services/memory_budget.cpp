#include "korvex/host/services/memory_budget.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace korvex {

void MemoryBudget::require(std::uint64_t bytes, std::string_view what) {
    ++requests_;
    // A refusal's reading stands for the requests right after it, so that a storm of refused
    // requests does not read the allocator's statistics for each.
    const bool stale = requests_ >= kRequestsPerReading;
    if (stale || (bytes > headroom_ && !refused_)) {
        const std::int64_t measured = allocated_();
        in_use_ = measured > 0 ? static_cast<std::uint64_t>(measured) : 0;
        headroom_ = in_use_ < limit_ ? limit_ - in_use_ : 0;
        requests_ = 0;
        refused_ = false;
    }
    if (bytes > headroom_) {
        refused_ = true;
        refuse(bytes, in_use_, what);
    }
    headroom_ -= bytes;
}

void MemoryBudget::require(std::uint64_t count, std::uint64_t size, std::string_view what) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    require(size != 0 && count > most / size ? most : count * size, what);
}

void MemoryBudget::refuse(std::uint64_t bytes, std::uint64_t in_use, std::string_view what) const {
    throw MemoryBudgetError("memory budget: " + std::string(what) + " needs " + describe_bytes(bytes) + ", and " +
                            describe_bytes(in_use) + " of the world's " + describe_bytes(limit_) +
                            " are in use (the limit is set with --max-memory)");
}

std::string describe_bytes(std::uint64_t bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    char buf[32];
    const int decimals = value != std::floor(value) ? 1 : 0;
    std::snprintf(buf, sizeof buf, "%.*f %s", decimals, value, kUnits[unit]);
    return buf;
}

bool parse_bytes(std::string_view text, std::uint64_t& bytes) {
    std::size_t i = 0;
    std::uint64_t number = 0;
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
        if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        number = number * 10 + digit;
    }
    std::string_view unit = text.substr(i);
    int shift = 0;
    if (!unit.empty()) {
        switch (std::toupper(static_cast<unsigned char>(unit[0]))) {
            case 'K': shift = 10; break;
            case 'M': shift = 20; break;
            case 'G': shift = 30; break;
            case 'T': shift = 40; break;
            default: return false;
        }
        unit.remove_prefix(1);
        std::string rest(unit);
        for (char& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (rest != "" && rest != "b" && rest != "ib") return false;
    }
    if (shift && number > (std::numeric_limits<std::uint64_t>::max() >> shift)) return false;
    bytes = number << shift;
    return true;
}

}  // namespace korvex
