#pragma once

#include "kit/diagnostics/ReportEvent.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace orvane {

// What a captured event carries besides its message: filled by the global scope and by the
// caller's own scope function.
struct ReportScope {
    ReportLevel level = ReportLevel::error;
    std::vector<std::string> fingerprint;
    std::map<std::string, std::string> tags;
    std::map<std::string, base::Json> contexts;
    std::vector<ReportAttachment> attachments;
};

// Our small error-tracking client. Captured events pass the event filter, are written to an
// on-disk outbox (one JSON document each) and sent by a thread of their own, one HTTP POST per
// event; what cannot be sent stays for a later round or a later start. Fatal signals leave a
// crash file in the outbox, turned into an event at the next start.
class ReportClient {
public:
    struct Options {
        std::string endpoint;
        bool sendDefaultPersonalData = false;
        std::string environment;
        std::string release;
        size_t maxBreadcrumbs = 150;
        size_t maxCacheItems = 100;
        std::filesystem::path outbox;
        bool captureCrashes = true;
        std::chrono::milliseconds retryDelay{std::chrono::seconds(60)};
        std::chrono::milliseconds requestTimeout{std::chrono::seconds(30)};
        std::function<ReportEvent(ReportEvent)> beforeSend;
        std::function<ReportBreadcrumb(ReportBreadcrumb)> beforeBreadcrumb;
    };

    ReportClient() = default;
    ~ReportClient();
    ReportClient(const ReportClient&) = delete;
    ReportClient& operator=(const ReportClient&) = delete;

    // Returns once configured; nothing is sent before the first `sendPending`. `ticket` names
    // this start (tickets rise with every switch-on): a start older than one already made is
    // refused, so a slow, abandoned switch-on cannot replace a newer client. Returns whether
    // the client now runs under this ticket.
    bool start(Options options, uint64_t ticket);
    void configureScope(const std::function<void(ReportScope&)>& configure);
    // Stops sending; what is in the outbox stays there. A later start works again.
    void close();
    // Closes only when the running client is the one that this ticket started: a late close of
    // an abandoned or switched-off start must not stop a newer one.
    void closeIfStartedBy(uint64_t ticket);
    bool isStarted() const;

    void addBreadcrumb(ReportBreadcrumb breadcrumb);
    // Returns without waiting for the delivery.
    void captureMessage(const std::string& text, const std::function<void(ReportScope&)>& fill);
    // Waits until a sending round begun after the call has finished, or the time-out passed.
    // Returns whether everything was delivered: the outbox empty at the end, and no event
    // refused by the service since the previous flush (a refused event is dropped, not sent).
    bool flush(std::chrono::milliseconds timeout);
    // Starts a sending round for what waits in the outbox, crash files of earlier runs included
    // (they become events under the scope of that moment).
    void sendPending();

    // Deletes every event and crash file waiting in `outbox` (the consent was refused).
    static void discardOutbox(const std::filesystem::path& outbox);

private:
    void send(ReportEvent event);
    void store(const ReportEvent& event);
    void run(std::stop_token stop);
    struct Round {
        bool emptied = false;  // nothing waits in the outbox
        bool refused = false;  // the service refused an event for good
    };
    Round sendRound(std::stop_token stop);
    void closeLocked();

    std::mutex lifecycle_; // start and close, one at a time
    uint64_t newestTicket_ = 0;  // the highest ticket a start was asked with
    uint64_t runningTicket_ = 0; // the ticket of the running client
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable roundDone_;
    Options options_;
    bool started_ = false;
    ReportScope scope_;
    std::deque<ReportBreadcrumb> breadcrumbs_;
    uint64_t requested_ = 0; // rounds asked for
    uint64_t finished_ = 0;  // the request number the last finished round served
    bool outboxEmpty_ = true;
    bool refusedSinceFlush_ = false;
    std::jthread sender_;
};

} // namespace orvane
