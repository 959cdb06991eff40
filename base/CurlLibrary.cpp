#include "base/CurlLibrary.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <mutex>
#include <system_error>
#include <thread>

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

using Clock = std::chrono::steady_clock;

// Transfers that follow one another (an update's feed and file, one answer after another) reuse
// the open library; it is closed once none has run for this long.
constexpr auto kIdleBeforeClosing = std::chrono::seconds(1);

struct Opened {
    std::mutex mutex;
    std::condition_variable released;
    int leases = 0;
    Clock::time_point lastRelease;
    bool closerWaiting = false;
    void* library = nullptr;
    CurlLibrary functions{};
};

Opened& opened()
{
    // Never destroyed: a detached transfer thread, or the closer, may still use it during exit.
    static Opened* state = new Opened;
    return *state;
}

// Runs on a thread of its own, so that neither a transfer's caller nor the main loop waits for
// the library's cleanup.
void closeWhenIdle()
{
    Opened& state = opened();
    {
        std::unique_lock lock(state.mutex);
        for (;;) {
            if (state.leases > 0) { // the next lease to go starts another closer
                state.closerWaiting = false;
                return;
            }
            const auto deadline = state.lastRelease + kIdleBeforeClosing;
            if (Clock::now() >= deadline)
                break;
            state.released.wait_until(lock, deadline);
        }
        state.closerWaiting = false;
        state.functions.global_cleanup();
        state.functions = {};
        dlclose(state.library);
        state.library = nullptr;
        state.released.notify_all();
    }
    // A TLS connection's certificate store and buffers leave freed pages behind in the heap of
    // the thread that ran it.
    malloc_trim(0);
}

} // namespace

CurlLease::CurlLease()
{
    Opened& state = opened();
    std::lock_guard lock(state.mutex);
    if (state.leases++ > 0 || state.library)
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
    std::lock_guard lock(state.mutex);
    if (--state.leases > 0)
        return;
    state.lastRelease = Clock::now();
    if (state.closerWaiting) {
        state.released.notify_all();
        return;
    }
    state.closerWaiting = true;
    try {
        std::thread(closeWhenIdle).detach();
    } catch (const std::system_error&) {
        state.closerWaiting = false; // without a thread to close it, the library stays open
    }
}

const CurlLibrary& curl() { return opened().functions; }

bool waitUntilCurlIsClosed(std::chrono::milliseconds timeout)
{
    Opened& state = opened();
    std::unique_lock lock(state.mutex);
    return state.released.wait_for(lock, timeout, [&] { return !state.library && state.leases == 0; });
}

} // namespace base
