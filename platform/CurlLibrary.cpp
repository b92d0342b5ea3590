/*
 * Loads libcurl at run time rather than linking it. It binds the easy, slist and share entry
 * points into one CurlLibrary table and runs curl's global init once per process. Callers get that
 * table, or null when the library, any symbol or the init is missing.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace quillet::platform
{

namespace
{

// Casts dlsym's result to the pointer type of `function`; false when the library lacks the symbol.
template <class F> bool bind(void *library, const char *name, F &function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

const CurlLibrary *curlLibrary()
{
    static CurlLibrary curl{};
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // The run-time name of the library the build found; it stays loaded for the process.
        void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        CURLcode (*globalInit)(long flags) = nullptr;
        // The && chain stops at the first missing symbol, so globalInit is called only after every
        // binding succeeded.
        loaded = bind(library, "curl_global_init", globalInit) &&
                 bind(library, "curl_easy_init", curl.easy_init) &&
                 bind(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                 bind(library, "curl_easy_setopt", curl.easy_setopt) &&
                 bind(library, "curl_easy_perform", curl.easy_perform) &&
                 bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                 bind(library, "curl_easy_strerror", curl.easy_strerror) &&
                 bind(library, "curl_slist_append", curl.slist_append) &&
                 bind(library, "curl_slist_free_all", curl.slist_free_all) &&
                 bind(library, "curl_share_init", curl.share_init) &&
                 bind(library, "curl_share_setopt", curl.share_setopt) &&
                 bind(library, "curl_share_cleanup", curl.share_cleanup) &&
                 globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return loaded ? &curl : nullptr;
}

} // namespace quillet::platform
