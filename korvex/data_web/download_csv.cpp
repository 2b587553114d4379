#include "korvex/data_web/download_csv.h"

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/web_service.h"

namespace korvex {

void DownloadCSV::describe(Fields& f) {
    f.add("url", url, {.help = "address of the CSV file"});
    f.add("storeResult", storeResult, {.help = "receives the downloaded CSV text"});
    f.add("downloadCompleteEvent", downloadCompleteEvent, {.help = "sent when the download is complete"});
    f.add("downloadFailedEvent", downloadFailedEvent, {.help = "sent when the download fails"});
}

void DownloadCSV::on_enter() {
    www = world().web().get(url.value().to_utf8());
    start_routine(download_csv_file(www));
}

Text DownloadCSV::normalise_line_ends(const Text& text) {
    std::u16string out;
    const std::u16string_view in = text.view();
    // Each step writes one unit for one or two read, so the output never outgrows this
    // reservation.
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != u'\r') {
            out.push_back(in[i]);
            continue;
        }
        out.push_back(u'\n');
        // Skips the second half of a pair, so "a\r\n\rb" becomes "a\n\nb"; the bound test keeps a
        // final "\r" from reading past the end.
        if (i + 1 < in.size() && in[i + 1] == u'\n') ++i;
    }
    return Text(std::move(out));
}

Routine DownloadCSV::download_csv_file(std::shared_ptr<WebRequest> request) {
    co_await wait_for(*request);
    if (request->error().empty()) {
        // The text goes through the platform's default encoding and back from UTF-8; here that
        // encoding is UTF-8, so the round trip keeps the text as it is.
        const Text csv = Text::from_utf8(normalise_line_ends(request->text()).to_utf8());
        // Set before the event is sent, so the text is already in place by then.
        storeResult.set(csv);
        send_event(downloadCompleteEvent);
    } else {
        log_error("Download failed: " + request->error());
        send_event(downloadFailedEvent);
    }
    finish();
}

}  // namespace korvex
