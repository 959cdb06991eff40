/*
 * Keeps error events as files in an outbox folder and delivers them from one background thread, so
 * a capture need not wait for the network. An event passes the filter, is written to disk and
 * raises a request count; the sender wakes, posts the waiting files and records which request its
 * round served, which is what flush waits for. Where both locks are held, lifecycle_ is taken
 * before mutex_, which guards the options, scope, breadcrumbs and counters shared with the sender.
 * The event and breadcrumb filters run with mutex_ released.
 */
#include "kit/diagnostics/ReportClient.h"

#include "base/Error.h"
#include "base/FileRead.h"
#include "base/HttpClient.h"
#include "base/PrivateFiles.h"
#include "kit/diagnostics/CrashCapture.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <unistd.h>

namespace orvane {
namespace {

constexpr std::string_view kEventExtension = ".json";
// An event carries at most 150 breadcrumbs and the log's last 96 KB: far below this.
constexpr std::uintmax_t kMaxEventBytes = 16 << 20;

// A folder that cannot be opened gives an empty list. Crash files and half-written ".tmp" files
// are passed over by their extension.
std::vector<std::filesystem::path> outboxEvents(const std::filesystem::path& outbox)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(outbox, error)) {
        if (entry.path().extension() == kEventExtension)
            files.push_back(entry.path());
    }
    // Names begin with the time of capture: name order is age order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string hostName()
{
    // The last byte is held back from gethostname, so a name cut to fit still ends in a zero.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

enum class Delivery { sent, rejected, failed };

Delivery post(const std::string& endpoint, const std::string& body, std::chrono::milliseconds timeout,
              std::stop_token stop)
{
    base::HttpRequest request;
    request.method = "POST";
    request.url = endpoint;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body;
    request.idleTimeout = timeout;
    request.connectTimeout = std::min(timeout, request.connectTimeout);
    try {
        auto response = base::HttpClient::send(request, stop);
        if (response.isSuccess())
            return Delivery::sent;
        // A refusal other than "later" will not change on a retry.
        bool later = response.status == 408 || response.status == 429 || response.status >= 500;
        // So a 503 leaves the event for a later round, while a 400 makes sendRound delete it and
        // mark the round as refused.
        return later ? Delivery::failed : Delivery::rejected;
    } catch (const base::Cancelled&) {
        // A request cut short by close counts as failed, not rejected: its file stays in the
        // outbox for the next start.
        return Delivery::failed;
    } catch (const std::exception&) {
        return Delivery::failed;
    }
}

} // namespace

ReportClient::~ReportClient() { close(); }

bool ReportClient::start(Options options, uint64_t ticket)
{
    std::lock_guard lifecycle(lifecycle_);
    // An equal ticket passes: once 7 was asked for, 6 is refused, while 7 or 8 replaces the
    // running client.
    if (ticket < newestTicket_)
        return false;
    newestTicket_ = ticket;
    // The old sender has to be joined before the counters below go back to 0, or it could record
    // its old request number against the new counts.
    closeLocked();
    // Reports carry the log's last lines: they wait in a folder of the user's alone.
    base::makePrivateFolder(options.outbox);
    if (options.captureCrashes)
        CrashCapture::install(options.outbox, options.release, options.environment);
    {
        std::lock_guard lock(mutex_);
        options_ = std::move(options);
        started_ = true;
        scope_ = ReportScope{};
        breadcrumbs_.clear();
        requested_ = 0;
        finished_ = 0;
        outboxEmpty_ = true;
        refusedSinceFlush_ = false;
    }
    // Started last, so that run finds the new options. With both counts at 0 it sleeps until the
    // first request.
    sender_ = std::jthread([this](std::stop_token stop) { run(stop); });
    runningTicket_ = ticket;
    return true;
}

void ReportClient::configureScope(const std::function<void(ReportScope&)>& configure)
{
    std::lock_guard lock(mutex_);
    // Runs under mutex_, so `configure` must not call back into a method of this client that takes
    // the same lock.
    configure(scope_);
}

void ReportClient::close()
{
    std::lock_guard lifecycle(lifecycle_);
    closeLocked();
}

void ReportClient::closeIfStartedBy(uint64_t ticket)
{
    std::lock_guard lifecycle(lifecycle_);
    if (ticket == runningTicket_)
        closeLocked();
}

void ReportClient::closeLocked()
{
    bool crashes = false;
    {
        std::lock_guard lock(mutex_);
        if (!started_)
            return;
        // Cleared before the sender winds down: from here on new captures and requests are turned
        // away, and the wait in flush accepts the stopped client as an end.
        started_ = false;
        crashes = options_.captureCrashes;
        breadcrumbs_.clear();
    }
    if (crashes)
        CrashCapture::uninstall();
    // mutex_ is released by now because the sender needs it to end its round; joining with it held
    // would deadlock. The stop request ends the wait in run and also reaches the HTTP request in
    // progress.
    sender_.request_stop();
    wake_.notify_all();
    if (sender_.joinable())
        sender_.join();
    // Wakes a flush whose round will no longer come, which would otherwise sleep until its
    // time-out.
    roundDone_.notify_all();
}

bool ReportClient::isStarted() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

void ReportClient::addBreadcrumb(ReportBreadcrumb breadcrumb)
{
    std::function<ReportBreadcrumb(ReportBreadcrumb)> filter;
    {
        std::lock_guard lock(mutex_);
        if (!started_)
            return;
        // Copied out so that the filter runs unlocked; a filter that itself reached for the client
        // would otherwise block on mutex_.
        filter = options_.beforeBreadcrumb;
    }
    if (filter)
        breadcrumb = filter(std::move(breadcrumb));
    std::lock_guard lock(mutex_);
    breadcrumbs_.push_back(std::move(breadcrumb));
    while (breadcrumbs_.size() > options_.maxBreadcrumbs)
        breadcrumbs_.pop_front();
}

void ReportClient::captureMessage(const std::string& text, const std::function<void(ReportScope&)>& fill)
{
    ReportEvent event;
    ReportScope scope;
    std::function<ReportEvent(ReportEvent)> filter;
    {
        std::lock_guard lock(mutex_);
        if (!started_)
            return;
        // `fill` gets a copy of the global scope: it can add to it or override it for this event
        // without changing later ones.
        scope = scope_;
        event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
        event.environment = options_.environment;
        event.release = options_.release;
        filter = options_.beforeSend;
    }
    if (fill)
        fill(scope);
    event.eventId = base::newUUID();
    event.timestamp = std::chrono::system_clock::now();
    event.message = text;
    event.serverName = hostName();
    event.level = scope.level;
    event.fingerprint = std::move(scope.fingerprint);
    event.tags = std::move(scope.tags);
    event.contexts = std::move(scope.contexts);
    event.attachments = std::move(scope.attachments);
    send(std::move(event));
}

// Called by captureMessage on the caller's thread and by sendRound on the sender's for crash
// events, so the event filter can run on either.
void ReportClient::send(ReportEvent event)
{
    std::function<ReportEvent(ReportEvent)> filter;
    {
        std::lock_guard lock(mutex_);
        filter = options_.beforeSend;
    }
    if (filter)
        event = filter(std::move(event));
    store(event);
    sendPending();
}

// Written whole under a temporary name, then renamed: the sender never reads half an event.
void ReportClient::store(const ReportEvent& event)
{
    std::filesystem::path outbox;
    size_t limit = 0;
    {
        std::lock_guard lock(mutex_);
        outbox = options_.outbox;
        limit = options_.maxCacheItems;
    }
    auto stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    char prefix[32];
    // Padding to 20 digits makes text order equal number order: 1700000000000000000 becomes
    // "01700000000000000000". The stamp is the time of storing, so a crash event sorts by when it
    // was turned into an event. The event id keeps two events with the same stamp apart.
    std::snprintf(prefix, sizeof prefix, "%020lld", static_cast<long long>(stamp));
    std::string name = std::string(prefix) + "-" + event.eventId;
    auto file = outbox / (name + std::string(kEventExtension));
    auto temporary = outbox / (name + ".tmp");
    // A report quotes log lines: 0600 like every other file of the program.
    base::createPrivateFile(temporary);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << base::dumpJson(event.toJson());
        if (!out)
            return;
    }
    std::error_code ignored;
    std::filesystem::rename(temporary, file, ignored);
    // Listed after the rename, so the new event counts too. With a limit of 100 and 103 files
    // waiting, indexes 0 to 2 go, the oldest three.
    auto waiting = outboxEvents(outbox);
    for (size_t i = 0; i + limit < waiting.size(); ++i)
        std::filesystem::remove(waiting[i], ignored);
}

void ReportClient::sendPending()
{
    std::lock_guard lock(mutex_);
    if (!started_)
        return;
    ++requested_;
    wake_.notify_all();
}

bool ReportClient::flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    if (!started_)
        return true;
    // A round already under way took its number before this one, so it cannot satisfy the wait.
    // With requested_ at 4 and round 4 running, the target is 5: finishing 4 is not enough, the
    // next round is.
    uint64_t target = ++requested_;
    wake_.notify_all();
    bool done = roundDone_.wait_for(lock, timeout, [&] { return finished_ >= target || !started_; });
    bool delivered = done && finished_ >= target && outboxEmpty_ && !refusedSinceFlush_;
    // Reset whatever the outcome, a time-out included, so each refusal counts against one flush.
    refusedSinceFlush_ = false;
    return delivered;
}

void ReportClient::discardOutbox(const std::filesystem::path& outbox)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(outbox, error)) {
        auto extension = entry.path().extension();
        // Temporary files go too, since they can hold report text. Files with other extensions are
        // left alone.
        if (extension == kEventExtension || extension == ".crash" || extension == ".tmp") {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

void ReportClient::run(std::stop_token stop)
{
    bool lastFailed = false;
    std::chrono::milliseconds retryDelay;
    {
        std::lock_guard lock(mutex_);
        retryDelay = options_.retryDelay;
    }
    while (!stop.stop_requested()) {
        uint64_t serving = 0;
        {
            std::unique_lock lock(mutex_);
            auto due = [&] { return requested_ > finished_; };
            // After a round that left files behind, the sender tries again once retryDelay has
            // passed even if nobody asks; a new request wakes it sooner.
            if (lastFailed)
                wake_.wait_for(lock, stop, retryDelay, due);
            else
                wake_.wait(lock, stop, due);
            if (stop.stop_requested())
                return;
            // Takes in every request made so far, so several captures in a row can be served by
            // one round.
            serving = requested_;
        }
        Round round = sendRound(stop);
        lastFailed = !round.emptied;
        {
            std::lock_guard lock(mutex_);
            // Advances after a failed round as well: flush then returns false at once instead of
            // waiting through the retries.
            finished_ = std::max(finished_, serving);
            outboxEmpty_ = round.emptied;
            refusedSinceFlush_ = refusedSinceFlush_ || round.refused;
        }
        roundDone_.notify_all();
    }
}

// Sends the outbox oldest first; stops at the first failure, keeping the rest for a later round.
ReportClient::Round ReportClient::sendRound(std::stop_token stop)
{
    std::filesystem::path outbox;
    std::string endpoint;
    std::chrono::milliseconds timeout;
    {
        std::lock_guard lock(mutex_);
        outbox = options_.outbox;
        endpoint = options_.endpoint;
        timeout = options_.requestTimeout;
    }
    for (auto& crash : CrashCapture::collect(outbox)) {
        {
            std::lock_guard lock(mutex_);
            // emplace keeps a key that is already there, so the crash's own tags and contexts win
            // over those of the current scope.
            for (const auto& [key, value] : scope_.tags)
                crash.tags.emplace(key, value);
            for (const auto& [key, value] : scope_.contexts)
                crash.contexts.emplace(key, value);
        }
        if (crash.eventId.empty())
            crash.eventId = base::newUUID();
        // Storing raises requested_ past the number this round serves, so another round follows,
        // although the loop below already picks up the new file.
        send(std::move(crash));
    }
    Round round;
    for (const auto& file : outboxEvents(outbox)) {
        if (stop.stop_requested())
            return round;
        auto body = base::readRegularFile(file, kMaxEventBytes);
        std::error_code ignored;
        // Not an event this program wrote: it goes, as an event the service refuses does.
        if (body.outcome == base::FileRead::Outcome::notRegular
            || body.outcome == base::FileRead::Outcome::tooLarge)
            std::filesystem::remove(file, ignored);
        // A file that could not be read is skipped without blocking those behind it. If it still
        // exists at the end, the round does not count as emptied and is retried.
        if (!body.isRead())
            continue;
        Delivery delivery = post(endpoint, body.text, timeout, stop);
        if (delivery == Delivery::failed)
            return round;
        round.refused = round.refused || delivery == Delivery::rejected;
        // Removed only once the service has answered, so a process that dies during the request
        // keeps its event.
        std::filesystem::remove(file, ignored);
    }
    // The folder is listed anew because other threads may have stored events during the loop. The
    // early returns above leave `emptied` false.
    round.emptied = outboxEvents(outbox).empty();
    return round;
}

} // namespace orvane
