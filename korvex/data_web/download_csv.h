#pragma once
// Downloads comma-separated text with a GET request, turns "\r\n" and lone "\r" line ends into
// "\n", stores it and sends downloadCompleteEvent; on failure logs the error and sends
// downloadFailedEvent. The address is not checked: an empty one fails as a request.

#include <memory>

#include "korvex/host/runtime/action.h"
#include "korvex/host/services/web_request.h"

namespace korvex {

class DownloadCSV final : public Action {
public:
    static constexpr std::string_view kClassName = "DownloadCSV";

    /// Address of the CSV file (http or https).
    TextParam url;
    /// Receives the CSV text with "\n" line ends; left unchanged when the download fails.
    TextParam storeResult;
    EventParam downloadCompleteEvent;
    EventParam downloadFailedEvent;
    /// The request of the latest entry; kept until the next entry replaces it (not a parameter).
    std::shared_ptr<WebRequest> www;

    void describe(Fields& f) override;
    void on_enter() override;

    /// "\r\n" and then each remaining "\r" become "\n".
    static Text normalise_line_ends(const Text& text);

private:
    /// Waits for the request of one entry; it holds that request, so a later entry that replaces
    /// www does not hand it another entry's unfinished one.
    Routine download_csv_file(std::shared_ptr<WebRequest> request);
};

}  // namespace korvex
