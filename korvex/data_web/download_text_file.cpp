#include "korvex/data_web/download_text_file.h"

#include "korvex/host/runtime/behaviour_host.h"
#include "korvex/host/services/web_service.h"

namespace korvex {

void DownloadTextFile::describe(Fields& f) {
    f.add("url", url, {.help = "address of the text file"});
    f.add("storeText", storeText, {.help = "receives the downloaded text"});
    f.add("successEvent", successEvent, {.help = "sent when the download succeeds"});
    f.add("errorEvent", errorEvent, {.help = "sent when the address is empty or the download fails"});
}

void DownloadTextFile::on_enter() {
    if (url.value().is_none_or_empty()) {
        log_error("URL is empty or null.");
        send_event(errorEvent);
        // No routine starts on this path, so the action has to be finished here.
        finish();
        return;
    }
    start_routine(download_file());
}

Routine DownloadTextFile::download_file() {
    // Held as a coroutine local, so the request outlives the suspension below.
    const std::shared_ptr<WebRequest> request = world().web().get(url.value().to_utf8());
    co_await wait_for(*request);
    if (request->result() == WebResult::Success) {
        storeText.set(request->text());
        send_event(successEvent);
    } else {
        log_error("Error downloading file: " + request->error());
        send_event(errorEvent);
    }
    finish();
}

}  // namespace korvex
