/*
 * Decodes the body as text and records how a request ended; a failure keeps its progress and gets
 * a non-empty message.
 */
#include "korvex/host/web_request.h"

namespace korvex {

Text WebRequest::text() const { return Text::from_utf8(body_); }

void WebRequest::complete(WebResult result, std::string error) {
    result_ = result;
    if (result == WebResult::Success) {
        progress_ = 1.0f;
        error_.clear();
    } else {
        error_ = error.empty() ? std::string("request failed") : std::move(error);
    }
}

}  // namespace korvex
