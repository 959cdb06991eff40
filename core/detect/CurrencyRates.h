#pragma once

#include "base/Error.h"

#include "AppInfo.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace lexora {

// The rate service answered, but not with usable rates (a body that is no rates object, or a
// "result" other than "success").
class CurrencyRatesError : public base::Error {
public:
    explicit CurrencyRatesError(std::string detail);
    std::string logDescription() const override { return "currency rates: " + detail_; }

private:
    std::string detail_;
};

// Exchange rates against the US dollar, downloaded from the rate service, kept in memory and in
// the cache file rates.json, refreshed when older than twelve hours; a failed refresh falls back
// to older rates. One serialised object: every call runs in turn on its own worker thread, so
// the network never blocks the caller's thread and a second caller finds the rates the first
// one downloaded.
class CurrencyRates {
public:
    struct Conversion {
        std::string code;
        double value = 0;
        bool operator==(const Conversion&) const = default;
    };
    using Rates = std::map<std::string, double>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::chrono::seconds kTTL{43200};
    static constexpr const char* kCacheFileName = "rates.json";
    static constexpr const char* kLatestPath = "/v6/latest/USD";

    // `cacheFolder` holds rates.json and is created now (a failure is ignored); by default it is
    // $XDG_DATA_HOME/Lexora (~/.local/share/Lexora).
    explicit CurrencyRates(std::string serviceURL = kRatesServiceURL,
                           std::optional<std::filesystem::path> cacheFolder = std::nullopt,
                           Clock clock = std::chrono::system_clock::now);
    // Stops the worker; a download under way is cancelled and its caller gets `base::Cancelled`.
    ~CurrencyRates();
    CurrencyRates(const CurrencyRates&) = delete;
    CurrencyRates& operator=(const CurrencyRates&) = delete;

    // The one instance of the application (under tests its cache lives in a temporary folder).
    static CurrencyRates& shared();

    // `amount` of `from` in each code of `to`, in that order, leaving out `from` itself and codes
    // without a usable rate. Runs on the worker; `onResult` or `onFailure` is called on the main
    // loop. Fails only when there are no rates at all (no cache and a failed download).
    void convert(double amount, std::string from, std::vector<std::string> to,
                 std::function<void(std::vector<Conversion>)> onResult,
                 std::function<void(std::exception_ptr)> onFailure = {});
    // The same, waiting on the calling thread (never the main thread) and throwing the failure.
    std::vector<Conversion> convertBlocking(double amount, const std::string& from, const std::vector<std::string>& to);

    const std::string& serviceURL() const { return serviceURL_; }
    // The service's host name ("open.er-api.com"), shown beside converted amounts.
    std::string serviceHost() const;
    const std::filesystem::path& cacheURL() const { return cacheURL_; }

    // The folder rates.json lives in when none is given.
    static std::filesystem::path defaultCacheFolder();

private:
    struct Worker;

    std::vector<Conversion> convertNow(double amount, const std::string& from, const std::vector<std::string>& to,
                                       std::stop_token stop);
    Rates currentRates(std::stop_token stop);
    Rates fetch(std::stop_token stop) const;
    void readCache();
    void writeCache() const;

    struct Snapshot {
        // None when the cache held a time the clock cannot hold: such a snapshot is stale.
        std::optional<std::chrono::system_clock::time_point> fetchedAt;
        Rates rates;
    };

    std::string serviceURL_;
    std::filesystem::path cacheURL_;
    Clock clock_;
    std::optional<Snapshot> snapshot_; // touched by the worker only
    std::unique_ptr<Worker> worker_;
};

} // namespace lexora
