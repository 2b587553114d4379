#include "korvex/host/backends/curl/curl_library.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "korvex/host/core/on_demand_library.h"

#ifndef KORVEX_CURL_LIBRARY
#define KORVEX_CURL_LIBRARY "libcurl.so.4"
#endif

namespace korvex {

namespace {

CurlLibrary load() {
    const OnDemandLibrary library(KORVEX_CURL_LIBRARY, "the web service");
    CurlLibrary lib{};
#define KORVEX_CURL_RESOLVE(f) library.resolve(lib.f, #f);
    KORVEX_CURL_FUNCTIONS(KORVEX_CURL_RESOLVE)
#undef KORVEX_CURL_RESOLVE
    // The options and codes this build passes are those of its headers; an older library may not
    // know them.
    const curl_version_info_data* info = (lib.curl_version_info)(CURLVERSION_NOW);
    if (!info || info->version_num < LIBCURL_VERSION_NUM)
        throw library.unusable(std::string("is version ") + (info ? info->version : "unknown") + ", older than the " +
                               LIBCURL_VERSION + " that this build was made with");
    return lib;
}

}  // namespace

const CurlLibrary& CurlLibrary::get() {
    static CurlLibrary lib;
    static std::once_flag once;
    std::call_once(once, [] { lib = load(); });  // a load that throws is tried again next time
    return lib;
}

}  // namespace korvex
