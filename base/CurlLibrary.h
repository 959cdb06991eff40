#pragma once

#include <chrono>
#include <curl/curl.h>

namespace base {

// libcurl's functions, from the library opened while a transfer needs it rather than with the
// program: it and the TLS, Kerberos and LDAP libraries behind it stay out of the program's start.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_global_cleanup) global_cleanup;
    decltype(&curl_free) free;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_strerror) multi_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_set) url_set;
};

// Keeps libcurl open, from any thread: the first lease opens and initialises it; a second after the
// last one went, it is cleaned up and closed, so the few megabytes it and its libraries take stay
// resident only around transfers. A system without libcurl ends the program at the first lease,
// as the loader would have ended it at start.
class CurlLease {
public:
    CurlLease();
    ~CurlLease();
    CurlLease(const CurlLease&) = delete;
    CurlLease& operator=(const CurlLease&) = delete;
};

// The open library's functions: call them only while holding a lease.
const CurlLibrary& curl();

// Waits until no lease is left and the library is closed; false when `timeout` passed first.
bool waitUntilCurlIsClosed(std::chrono::milliseconds timeout);

} // namespace base
