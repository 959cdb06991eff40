#include "base/CurlLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <mutex>

namespace base {

namespace {

CurlLibrary functionsOf(void* library)
{
    auto find = [library](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function) {
            std::fprintf(stderr, "В libcurl нет функции %s\n", name);
            std::abort();
        }
    };
    CurlLibrary curl{};
    find(curl.global_init, "curl_global_init");
    find(curl.global_cleanup, "curl_global_cleanup");
    find(curl.free, "curl_free");
    find(curl.easy_init, "curl_easy_init");
    find(curl.easy_cleanup, "curl_easy_cleanup");
    find(curl.easy_setopt, "curl_easy_setopt");
    find(curl.easy_getinfo, "curl_easy_getinfo");
    find(curl.easy_strerror, "curl_easy_strerror");
    find(curl.multi_init, "curl_multi_init");
    find(curl.multi_cleanup, "curl_multi_cleanup");
    find(curl.multi_add_handle, "curl_multi_add_handle");
    find(curl.multi_remove_handle, "curl_multi_remove_handle");
    find(curl.multi_perform, "curl_multi_perform");
    find(curl.multi_poll, "curl_multi_poll");
    find(curl.multi_wakeup, "curl_multi_wakeup");
    find(curl.multi_info_read, "curl_multi_info_read");
    find(curl.multi_strerror, "curl_multi_strerror");
    find(curl.slist_append, "curl_slist_append");
    find(curl.slist_free_all, "curl_slist_free_all");
    find(curl.url, "curl_url");
    find(curl.url_cleanup, "curl_url_cleanup");
    find(curl.url_get, "curl_url_get");
    find(curl.url_set, "curl_url_set");
    return curl;
}

struct Opened {
    std::mutex mutex;
    int leases = 0;
    void* library = nullptr;
    CurlLibrary functions{};
};

Opened& opened()
{
    // Never destroyed: a detached transfer thread may still hold a lease during exit.
    static Opened* state = new Opened;
    return *state;
}

} // namespace

CurlLease::CurlLease()
{
    Opened& state = opened();
    std::lock_guard lock(state.mutex);
    if (state.leases++ > 0)
        return;
    state.library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!state.library) {
        std::fprintf(stderr, "libcurl не загружается: %s\n", dlerror());
        std::abort();
    }
    state.functions = functionsOf(state.library);
    state.functions.global_init(CURL_GLOBAL_DEFAULT);
}

CurlLease::~CurlLease()
{
    Opened& state = opened();
    {
        std::lock_guard lock(state.mutex);
        if (--state.leases > 0)
            return;
        state.functions.global_cleanup();
        state.functions = {};
        dlclose(state.library);
        state.library = nullptr;
    }
    // A TLS connection's certificate store and buffers leave freed pages behind in the heap of
    // the thread that ran it.
    malloc_trim(0);
}

const CurlLibrary& curl() { return opened().functions; }

} // namespace base
