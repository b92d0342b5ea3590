#pragma once
// libcurl, opened when the first request needs it: the library and the two dozen libraries it
// brings with it would otherwise all be loaded, and cost their share of every start, before the
// login window shows. Calls into libcurl go through here, not to its functions by name.
#include <curl/curl.h>

namespace quillet::platform
{

struct CurlLibrary {
    CURL *(*easy_init)();
    void (*easy_cleanup)(CURL *handle);
    CURLcode (*easy_setopt)(CURL *handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL *handle);
    CURLcode (*easy_getinfo)(CURL *handle, CURLINFO info, ...);
    const char *(*easy_strerror)(CURLcode code);
    curl_slist *(*slist_append)(curl_slist *list, const char *text);
    void (*slist_free_all)(curl_slist *list);
    CURLSH *(*share_init)();
    CURLSHcode (*share_setopt)(CURLSH *share, CURLSHoption option, ...);
    CURLSHcode (*share_cleanup)(CURLSH *share);
};

// The library, loaded and globally initialised on the first call (from any thread); null when
// it cannot be loaded.
const CurlLibrary *curlLibrary();

} // namespace quillet::platform
