#pragma once
// The report page as the debugger serves it: the same page, with the scene as it is at the
// start in its data and "live" in its summary, which turns on the page's controls and its live
// updates. Its Content-Security-Policy is the report page's, which also lets the page's own
// script reach the address it came from (for the updates and the controls), and nothing else.

#include <string>

namespace korvex::cli {

class DebugSession;

/// The page, made once when the server starts.
std::string live_page(DebugSession& session);
/// The policy the page's meta element holds, sent as a header as well.
const std::string& live_page_policy();

}  // namespace korvex::cli
