/*
 * Performs an HTTP request through libcurl, blocking the calling thread until it finishes, fails,
 * is cancelled or stays quiet too long. The public senders all go through perform(), which leases
 * libcurl, checks the URL, method and headers, waits for one of the host's slots, sets up an easy
 * handle and lets run() drive it. curl's callbacks fill the Transfer on that same thread: header
 * lines build the response, body bytes go to the caller's callback or into the response body.
 * Failures come out as exceptions, while an HTTP error status is an ordinary response. Slots are
 * shared by the process; a Transfer belongs to one call.
 */
#include "base/HttpClient.h"

#include "base/CurlLibrary.h"
#include "base/Error.h"
#include "base/TransferError.h"

#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>

namespace base {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kMaxConnectionsPerHost = 4;
// The longest one poll sleeps; socket activity, curl's own timers and a stop request (through
// curl_multi_wakeup) end it earlier, and the idle time-out's deadline bounds it too.
constexpr auto kPollSlice = 500ms;

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return asciiLower(x) == asciiLower(y);
    });
}

bool hasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // char may be signed: a UTF-8 byte such as 0xD0 would be negative and wrongly count as
        // below 0x20. Carriage return and line feed are refused, so a value cannot start another
        // header line.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

bool isTokenCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

// Only the end loses CR and LF too, because header lines arrive with their line ending; a blank
// line becomes empty, which takeHeaderLine() reads as the end of the head.
std::string_view trimmedSpaces(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty()
        && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool isLoopbackHost(std::string host)
{
    if (equalsIgnoringCase(host, "localhost"))
        return true;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

// These deleters call through the library's function table, so the handles must be gone before the
// lease in perform() is.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl().url_cleanup(url); }
};
struct EasyDeleter {
    void operator()(CURL* easy) const { curl().easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl().multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
struct CurlFree {
    void operator()(char* text) const { curl().free(text); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

std::string urlPart(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* raw = nullptr;
    if (curl().url_get(url, part, &raw, flags) != CURLUE_OK || raw == nullptr)
        return {};
    std::unique_ptr<char, CurlFree> owned(raw);
    return raw;
}

struct Target {
    UrlHandle url;
    std::string hostKey; // scheme://host:port, the unit of the connection limit
};

// Checks everything that must be refused before a connection is opened.
Target checkedTarget(const HttpRequest& request)
{
    UrlHandle url(curl().url());
    if (!url)
        throw TransferError(CURLE_OUT_OF_MEMORY, "cannot allocate a URL handle");
    if (curl().url_set(url.get(), CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK)
        throw TransferError(CURLE_URL_MALFORMAT, "malformed URL");
    std::string scheme = urlPart(url.get(), CURLUPART_SCHEME);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), asciiLower);
    const std::string host = urlPart(url.get(), CURLUPART_HOST);
    // With the default port filled in, an https URL without a port and one that writes :443 get
    // the same hostKey and share its slots.
    const std::string port = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (scheme != "http" && scheme != "https")
        throw TransferError(CURLE_UNSUPPORTED_PROTOCOL, "only http and https are allowed");
    if (scheme == "http" && !isLoopbackHost(host))
        throw TransferError(CURLE_UNSUPPORTED_PROTOCOL, "plain http is allowed to loopback addresses only");

    if (!isToken(request.method))
        throw TransferError(CURLE_BAD_FUNCTION_ARGUMENT, "malformed request method");
    for (const auto& [name, value] : request.headers) {
        // Never put the value in the message: it may be a secret.
        if (hasControlCharacter(name) || hasControlCharacter(value))
            throw TransferError(CURLE_BAD_FUNCTION_ARGUMENT, "header value contains a control character");
        if (!isToken(name))
            throw TransferError(CURLE_BAD_FUNCTION_ARGUMENT, "malformed header name");
    }
    return {std::move(url), scheme + "://" + host + ":" + port};
}

// A process-wide counting gate per host; waiting ends early on a stop request.
class HostGate {
public:
    static HostGate& shared()
    {
        // Never destroyed: a detached request thread may still release its slot during exit.
        static HostGate* gate = new HostGate;
        return *gate;
    }

    // The predicate also creates a zero count for a new host. A stop request ends the wait, but a
    // slot that is free is still taken; run() then sees the stop before it starts anything.
    void acquire(const std::string& key, std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return counts_[key] < kMaxConnectionsPerHost; }))
            throw Cancelled();
        ++counts_[key];
    }

    void release(const std::string& key)
    {
        {
            std::lock_guard lock(mutex_);
            if (--counts_[key] <= 0)
                counts_.erase(key);
        }
        // All waiters share one condition variable whatever their host, so waking just one could
        // pick a thread whose host is still full.
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::map<std::string, int> counts_;
};

// Holds one slot for its lifetime. If acquire() throws, the object was never constructed and its
// destructor does not run, so no slot is released that was not taken.
class HostSlot {
public:
    HostSlot(std::string key, std::stop_token stop)
        : key_(std::move(key))
    {
        HostGate::shared().acquire(key_, std::move(stop));
    }
    ~HostSlot() { HostGate::shared().release(key_); }
    HostSlot(const HostSlot&) = delete;
    HostSlot& operator=(const HostSlot&) = delete;

private:
    std::string key_;
};

// The state one transfer shares with curl's callbacks (all called on the calling thread).
struct Transfer {
    CURL* easy = nullptr;
    const std::function<void(std::string_view)>* onLine = nullptr;
    const std::function<void(std::string_view)>* onData = nullptr;
    HttpResponse response;
    bool headersDone = false;
    bool bodyModeChosen = false;
    bool bodyAsLines = false;
    bool bodyAsData = false;
    std::string pendingLine;
    std::exception_ptr failure;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t uploaded = 0;

    void deliverLine(std::string_view line)
    {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        (*onLine)(line);
    }

    // The first bytes fix where the body goes for the rest of the transfer. The views handed to
    // the callbacks point into curl's buffer or pendingLine and are good only during the call.
    void takeBody(std::string_view data)
    {
        if (!bodyModeChosen) {
            bodyModeChosen = true;
            if (response.status == 0) {
                long status = 0;
                curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                response.status = static_cast<int>(status);
            }
            // Only the answer a stream was asked for is a stream; any other body is kept as sent,
            // carriage returns and all, for the caller's error.
            bodyAsLines = onLine != nullptr && response.status == 200;
            bodyAsData = onData != nullptr && response.status == 200;
        }
        if (bodyAsData) {
            (*onData)(data);
            return;
        }
        if (!bodyAsLines) {
            response.body.append(data);
            return;
        }
        // curl may cut the body anywhere: after "da" and then "ta\nne" the caller gets "data", and
        // "ne" stays for the next chunk.
        pendingLine.append(data);
        size_t start = 0;
        for (size_t end; (end = pendingLine.find('\n', start)) != std::string::npos; start = end + 1)
            deliverLine(std::string_view(pendingLine).substr(start, end - start));
        pendingLine.erase(0, start);
    }

    // Called once the transfer has succeeded, for a last line without a newline; after a failure
    // or cancellation the fragment is not delivered.
    void finishLines()
    {
        if (bodyAsLines && !pendingLine.empty()) {
            std::string last = std::move(pendingLine);
            pendingLine.clear();
            deliverLine(last);
        }
    }

    // curl passes one whole header line per call, the status line and the closing blank one
    // included. Clearing at each status line leaves only the final answer's headers: those of a
    // 100 are gone once the 200 begins.
    void takeHeaderLine(std::string_view line)
    {
        if (line.starts_with("HTTP/")) { // a new head (after an interim 1xx answer)
            response.headers.clear();
            response.status = 0;
            headersDone = false;
            return;
        }
        if (headersDone)
            return; // trailers
        const std::string_view content = trimmedSpaces(line);
        if (content.empty()) {
            headersDone = true;
            long status = 0;
            curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            response.status = static_cast<int>(status);
            return;
        }
        if ((line.front() == ' ' || line.front() == '\t') && !response.headers.empty()) {
            auto& value = response.headers.back().second; // a folded continuation line
            value += ' ';
            value += content;
            return;
        }
        const size_t colon = content.find(':');
        if (colon == std::string_view::npos)
            return;
        response.headers.emplace_back(std::string(trimmedSpaces(content.substr(0, colon))),
            std::string(trimmedSpaces(content.substr(colon + 1))));
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        self->lastActivity = Clock::now();
        self->takeHeaderLine(std::string_view(data, size * count));
        return size * count;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        self->lastActivity = Clock::now();
        // An exception must not unwind through curl's C code, so it is parked in failure, and
        // run() rethrows it after multi_perform returns.
        try {
            self->takeBody(std::string_view(data, size * count));
        } catch (...) {
            self->failure = std::current_exception();
            return 0; // aborts the transfer
        }
        return size * count;
    }

    // curl calls this even when nothing moves, so only a grown upload count renews lastActivity;
    // renewing it on every call would keep the idle time-out from firing.
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadedNow)
    {
        auto* self = static_cast<Transfer*>(user);
        if (uploadedNow > self->uploaded) { // sending counts as activity too
            self->uploaded = uploadedNow;
            self->lastActivity = Clock::now();
        }
        return 0;
    }
};

// The handle refers to this list without copying it, so it must outlive the transfer. Until
// HeaderList takes over at the end, a failed append has to free what was built.
HeaderList makeHeaderList(const HttpHeaders& headers)
{
    curl_slist* list = nullptr;
    auto append = [&](const std::string& line) {
        curl_slist* grown = curl().slist_append(list, line.c_str());
        if (grown == nullptr) {
            curl().slist_free_all(list);
            throw TransferError(CURLE_OUT_OF_MEMORY, "cannot build the header list");
        }
        list = grown;
    };
    bool hasExpect = false;
    for (const auto& [name, value] : headers) {
        hasExpect = hasExpect || equalsIgnoringCase(name, "Expect");
        // curl drops "Name:" and sends "Name;" as a header with an empty value.
        append(value.empty() ? name + ";" : name + ": " + value);
    }
    if (!hasExpect)
        append("Expect:"); // no "100-continue" round trip before a body
    return HeaderList(list);
}

// The request must outlive the transfer, since curl keeps only a pointer to the body. Past the
// early returns two options combine: a PATCH sets the post fields and then the method name, a
// DELETE without a body only the name, a POST only the fields.
void setMethodAndBody(CURL* easy, const HttpRequest& request)
{
    if (request.method == "GET" && request.body.empty()) {
        curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (request.method == "HEAD") {
        curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
        return;
    }
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT"
        || request.method == "PATCH") {
        curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    }
    if (request.method != "POST")
        curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

// Runs the transfer on this thread; returns curl's result once it is done.
CURLcode run(
    CURL* easy, Transfer& transfer, std::chrono::milliseconds idleTimeout, const std::stop_token& stop)
{
    MultiHandle multi(curl().multi_init());
    if (!multi)
        throw TransferError(CURLE_OUT_OF_MEMORY, "cannot allocate a multi handle");
    if (curl().multi_add_handle(multi.get(), easy) != CURLM_OK)
        throw TransferError(CURLE_FAILED_INIT, "cannot start the transfer");
    // Removing an unfinished transfer closes its connection: that is how a cancelled or timed-out
    // request lets the server go.
    struct Attached {
        CURLM* multi;
        CURL* easy;
        ~Attached() { curl().multi_remove_handle(multi, easy); }
    } attached{multi.get(), easy};
    CURLM* rawMulti = multi.get();
    // A wakeup sent between the stop check and the poll is not lost: the next multi_poll returns
    // at once. Declared last, wake is destroyed first, and its destructor waits for a callback
    // running on another thread, so the multi handle is still there for it.
    std::stop_callback wake(stop, [rawMulti] { curl().multi_wakeup(rawMulti); });

    transfer.lastActivity = Clock::now();
    for (;;) {
        if (stop.stop_requested())
            throw Cancelled();
        int running = 0;
        const CURLMcode performed = curl().multi_perform(rawMulti, &running);
        // Looked at before curl's own result, which would report the callback's abort as a mere
        // write error.
        if (transfer.failure)
            std::rethrow_exception(transfer.failure);
        if (performed != CURLM_OK)
            throw TransferError(CURLE_FAILED_INIT, curl().multi_strerror(performed));
        int queued = 0;
        while (CURLMsg* message = curl().multi_info_read(rawMulti, &queued)) {
            if (message->msg == CURLMSG_DONE)
                return message->data.result;
        }
        // Time spent connecting counts as idle too, so an idleTimeout shorter than connectTimeout
        // ends the request first.
        const auto idle = Clock::now() - transfer.lastActivity;
        if (idle >= idleTimeout)
            throw TransferError(
                CURLE_OPERATION_TIMEDOUT, "no data for " + std::to_string(idleTimeout.count()) + " ms");
        // With a 30 s limit, 10 s of silence gives a 500 ms slice and 29.8 s gives 200 ms.
        // Rounding up turns a remainder of 0.3 ms into 1 ms; a poll of 0 would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(idleTimeout - idle);
        const auto slice = std::clamp<std::chrono::milliseconds>(left, 1ms, kPollSlice);
        const CURLMcode polled
            = curl().multi_poll(rawMulti, nullptr, 0, static_cast<int>(slice.count()), nullptr);
        if (polled != CURLM_OK)
            throw TransferError(CURLE_FAILED_INIT, curl().multi_strerror(polled));
    }
}

// Locals are destroyed in reverse order, and the code leans on it: the easy handle goes first,
// then what it points at, the slot, the headers, the URL and last the lease. Connections live in
// run()'s multi handle, which is gone by then, so a slot covers its connection's whole life.
HttpResponse perform(const HttpRequest& request, const std::function<void(std::string_view)>* onLine,
    const std::function<void(std::string_view)>* onData, std::stop_token stop)
{
    // Before every handle, so that it outlives them all.
    CurlLease lease;
    Target target = checkedTarget(request);
    HeaderList headers = makeHeaderList(request.headers);
    if (stop.stop_requested())
        throw Cancelled();
    HostSlot slot(target.hostKey, stop);

    // Declared before the handle that points at them, so they outlive it.
    Transfer transfer;
    char errorText[CURL_ERROR_SIZE] = {};
    EasyHandle easy(curl().easy_init());
    if (!easy)
        throw TransferError(CURLE_OUT_OF_MEMORY, "cannot allocate a transfer");
    CURL* handle = easy.get();
    transfer.easy = handle;
    transfer.onLine = onLine;
    transfer.onData = onData;

    curl().easy_setopt(handle, CURLOPT_CURLU, target.url.get());
    curl().easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirect comes back as an ordinary 3xx response; followed here, it would reach a target
    // that checkedTarget() never saw.
    curl().easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // No environment variable may send a request elsewhere.
    curl().easy_setopt(handle, CURLOPT_PROXY, "");
    curl().easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl().easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    curl().easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl().easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl().easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl().easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl().easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl().easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl().easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // Without this curl does not call onProgress, and a long upload would count as idle.
    curl().easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    setMethodAndBody(handle, request);

    const CURLcode result = run(handle, transfer, request.idleTimeout, stop);
    // A stop wins even over a transfer that has just succeeded, so the caller sees Cancelled
    // rather than a response.
    if (stop.stop_requested())
        throw Cancelled();
    if (transfer.failure)
        std::rethrow_exception(transfer.failure);
    if (result != CURLE_OK)
        throw TransferError(result, errorText[0] != '\0' ? errorText : curl().easy_strerror(result));

    if (transfer.response.status == 0) {
        long status = 0;
        curl().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        transfer.response.status = static_cast<int>(status);
    }
    transfer.finishLines();
    return std::move(transfer.response);
}

} // namespace

// The first match wins when a header is repeated. A header present with an empty value gives an
// empty string, an absent one nullopt.
std::optional<std::string> HttpResponse::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

HttpResponse HttpClient::send(const HttpRequest& request, std::stop_token stop)
{
    return perform(request, nullptr, nullptr, std::move(stop));
}

// onLine runs on the calling thread, and only for status 200; with another status the body is in
// the returned response instead. What onLine throws ends the transfer and reaches the caller.
HttpResponse HttpClient::sendLines(const HttpRequest& request,
    const std::function<void(std::string_view line)>& onLine, std::stop_token stop)
{
    return perform(request, &onLine, nullptr, std::move(stop));
}

// Chunks come as curl hands them over, with no regard to line or character boundaries. After a 200
// the returned body is empty, as onData has had it.
HttpResponse HttpClient::sendStreaming(const HttpRequest& request,
    const std::function<void(std::string_view data)>& onData, std::stop_token stop)
{
    return perform(request, nullptr, &onData, std::move(stop));
}

} // namespace base
