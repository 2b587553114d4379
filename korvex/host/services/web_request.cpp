#include "korvex/host/services/web_request.h"

#include <unicode/ucnv.h>

#include <limits>
#include <memory>

namespace korvex {

namespace {
bool names_utf8(const std::string& charset) { return charset.empty() || charset == "utf-8" || charset == "utf8"; }
}  // namespace

Text WebRequest::text() const {
    if (names_utf8(charset_)) return Text::from_utf8(body_);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(charset_.c_str(), &status), ucnv_close);
    // A charset that ICU does not know is read as UTF-8, the web's default: a wrong guess costs
    // some U+FFFD, while refusing the body would lose all of it.
    if (U_FAILURE(status) || !converter || body_.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 2))
        return Text::from_utf8(body_);
    const auto in_len = static_cast<int32_t>(body_.size());
    // Bytes the charset cannot map become U+FFFD (the converter's default substitution).
    status = U_ZERO_ERROR;
    const int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, body_.data(), in_len, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return Text::from_utf8(body_);
    std::u16string units(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter.get(), units.data(), needed, body_.data(), in_len, &status);
    if (U_FAILURE(status)) return Text::from_utf8(body_);
    return Text(std::move(units));
}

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
