#include "live_page.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "debug_session.h"
#include "report_page.h"

namespace korvex::cli {

namespace {

std::string policy_;
std::once_flag policy_once_;

/// The page's own policy, from its meta element, with connect-src 'self' added.
std::string with_connect(std::string& page) {
    const std::string key = "Content-Security-Policy\" content=\"";
    const std::size_t at = page.find(key);
    if (at == std::string::npos) throw std::logic_error("the report page holds no Content-Security-Policy");
    const std::size_t start = at + key.size(), end = page.find('"', start);
    std::string policy = page.substr(start, end - start);
    const std::string none = "default-src 'none';";
    const std::size_t d = policy.find(none);
    if (d == std::string::npos) throw std::logic_error("the report page's policy does not start from default-src 'none'");
    policy.insert(d + none.size(), " connect-src 'self';");
    page.replace(start, end - start, policy);
    return policy;
}

}  // namespace

std::string live_page(DebugSession& session) {
    const DebugReply scene = session.data();
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* memory = ::open_memstream(&data, &size);
    if (!memory) throw std::bad_alloc();
    const nlohmann::ordered_json summary{{"scenes", 1}, {"live", true}};
    const bool written = write_report_page(memory, "korvex debug " + session.path(), summary, {scene.body});
    const bool closed = std::fclose(memory) == 0;
    const std::unique_ptr<char, decltype(&std::free)> owned(data, &std::free);
    if (!written || !closed) throw std::bad_alloc();
    std::string page(owned.get(), size);
    std::string policy = with_connect(page);
    std::call_once(policy_once_, [&] { policy_ = policy; });
    return page;
}

const std::string& live_page_policy() { return policy_; }

}  // namespace korvex::cli
