#pragma once
// The language server for scene files: the protocol's lifecycle, open documents and their edits,
// diagnostics from the loader on a worker thread (debounced: a burst of edits is checked once, on
// its last text), and the requests that the scene features answer.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "jsonrpc_framing.h"

namespace korvex {
class Registry;
}

namespace korvex::lsp {

struct ServerOptions {
    /// How long the text must stay unchanged before it is checked.
    std::chrono::milliseconds debounce{10};
    /// The largest document the server keeps; a larger one is refused with a message.
    std::size_t max_document = 256u * 1024 * 1024;
    FrameLimits limits;
};

/// Serves one client: reads frames from `input` until the stream ends or the client exits, and
/// writes each message through `output` (whole frames, from any thread, one at a time). Returns
/// the process's exit status: 0 after shutdown and exit, 1 otherwise.
int serve(FrameReader::Source input, std::function<void(const std::string&)> output, const Registry& registry,
          ServerOptions options = {});

}  // namespace korvex::lsp
