#pragma once
// libcurl, loaded when the first web request needs it instead of when the program starts. libcurl
// brings some thirty libraries with it (TLS, HTTP/2, LDAP, Kerberos, ...), whose loading made up
// most of the start-up time of a program that never sends a request.
//
// The one source file that calls libcurl includes this header after <curl/curl.h>: the macros at
// the end route its curl_* calls through CurlLibrary::get(), so that its code reads as plain
// libcurl. The first call loads libcurl by its ABI name (KORVEX_CURL_LIBRARY, "libcurl.so.4" by
// default) and checks its version. Nothing is exported under libcurl's own names, so a host
// program that links libcurl itself is not affected. A function missing from the list below fails
// at link time: add it there and to the macros.

#include <curl/curl.h>

#define KORVEX_CURL_FUNCTIONS(X) \
    X(curl_global_init)          \
    X(curl_easy_init)            \
    X(curl_easy_cleanup)         \
    X(curl_easy_setopt)          \
    X(curl_easy_getinfo)         \
    X(curl_easy_strerror)        \
    X(curl_slist_append)         \
    X(curl_slist_free_all)       \
    X(curl_multi_init)           \
    X(curl_multi_cleanup)        \
    X(curl_multi_add_handle)     \
    X(curl_multi_remove_handle)  \
    X(curl_multi_perform)        \
    X(curl_multi_poll)           \
    X(curl_multi_info_read)      \
    X(curl_multi_strerror)       \
    X(curl_multi_setopt)         \
    X(curl_version_info)

namespace korvex {

/// The libcurl functions that the web service calls, resolved from the loaded library.
struct CurlLibrary {
#define KORVEX_CURL_SLOT(f) decltype(&::f) f;
    KORVEX_CURL_FUNCTIONS(KORVEX_CURL_SLOT)
#undef KORVEX_CURL_SLOT

    /// The table; loads libcurl on the first call (once, from any thread). Throws
    /// std::runtime_error naming the library when it cannot be loaded, lacks a function, or is
    /// older than the headers this build was made with; a later call tries again.
    static const CurlLibrary& get();
};

}  // namespace korvex

#undef curl_easy_setopt
#undef curl_easy_getinfo
#undef curl_multi_setopt
#define curl_global_init(...) ::korvex::CurlLibrary::get().curl_global_init(__VA_ARGS__)
#define curl_easy_init(...) ::korvex::CurlLibrary::get().curl_easy_init(__VA_ARGS__)
#define curl_easy_cleanup(...) ::korvex::CurlLibrary::get().curl_easy_cleanup(__VA_ARGS__)
#define curl_easy_setopt(...) ::korvex::CurlLibrary::get().curl_easy_setopt(__VA_ARGS__)
#define curl_easy_getinfo(...) ::korvex::CurlLibrary::get().curl_easy_getinfo(__VA_ARGS__)
#define curl_easy_strerror(...) ::korvex::CurlLibrary::get().curl_easy_strerror(__VA_ARGS__)
#define curl_slist_append(...) ::korvex::CurlLibrary::get().curl_slist_append(__VA_ARGS__)
#define curl_slist_free_all(...) ::korvex::CurlLibrary::get().curl_slist_free_all(__VA_ARGS__)
#define curl_multi_init(...) ::korvex::CurlLibrary::get().curl_multi_init(__VA_ARGS__)
#define curl_multi_cleanup(...) ::korvex::CurlLibrary::get().curl_multi_cleanup(__VA_ARGS__)
#define curl_multi_add_handle(...) ::korvex::CurlLibrary::get().curl_multi_add_handle(__VA_ARGS__)
#define curl_multi_remove_handle(...) ::korvex::CurlLibrary::get().curl_multi_remove_handle(__VA_ARGS__)
#define curl_multi_perform(...) ::korvex::CurlLibrary::get().curl_multi_perform(__VA_ARGS__)
#define curl_multi_poll(...) ::korvex::CurlLibrary::get().curl_multi_poll(__VA_ARGS__)
#define curl_multi_info_read(...) ::korvex::CurlLibrary::get().curl_multi_info_read(__VA_ARGS__)
#define curl_multi_strerror(...) ::korvex::CurlLibrary::get().curl_multi_strerror(__VA_ARGS__)
#define curl_multi_setopt(...) ::korvex::CurlLibrary::get().curl_multi_setopt(__VA_ARGS__)
#define curl_version_info(...) ::korvex::CurlLibrary::get().curl_version_info(__VA_ARGS__)
