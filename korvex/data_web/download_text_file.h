#pragma once
// Downloads a text file with a GET request in a routine and stores its body as received, carriage
// returns included; sends successEvent or errorEvent and finishes. An empty address fails at once.

#include <memory>

#include "korvex/host/runtime/action.h"

namespace korvex {

class DownloadTextFile final : public Action {
public:
    static constexpr std::string_view kClassName = "DownloadTextFile";

    /// Address of the text file (http or https).
    TextParam url;
    /// Receives the body as text; left unchanged when the download fails.
    TextParam storeText;
    EventParam successEvent;
    /// Sent when the address is empty or none, or the download fails.
    EventParam errorEvent;

    void describe(Fields& f) override;
    void on_enter() override;

private:
    /// One download: its request lives in the routine, so each entry waits for its own.
    Routine download_file();
};

}  // namespace korvex
