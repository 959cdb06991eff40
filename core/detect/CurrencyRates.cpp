/*
 * Converts amounts between currencies with a table of rates per US dollar that is downloaded over
 * HTTP and kept in memory and on disk. convert and convertBlocking both queue a job on one worker
 * thread; the job runs convertNow, which gets its rates through currentRates from memory, the
 * cache file or a new download. The snapshot has no lock of its own, because the queue runs one
 * job at a time. convert posts its outcome to the main loop, while convertBlocking hands it back
 * through a future.
 */
#include "core/detect/CurrencyRates.h"

#include "base/AtomicFile.h"
#include "base/HttpClient.h"
#include "base/Json.h"
#include "base/JsonStore.h"
#include "base/MainLoop.h"
#include "base/PrivateFiles.h"
#include "base/StoredDate.h"
#include "base/XdgPaths.h"

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace lexora {

namespace fs = std::filesystem;

namespace {

// The cache holds some two hundred rates, a few kilobytes.
constexpr std::uintmax_t kMaxCacheBytes = 1 << 20;

// A map of code → number; none when any value is not a number.
std::optional<CurrencyRates::Rates> decodeRates(const base::Json& object)
{
    // One bad value rejects the whole table. Zero and negative numbers pass here and are left to
    // usableRate, so they cost only their own currency.
    if (!object.is_object())
        return std::nullopt;
    CurrencyRates::Rates rates;
    for (const auto& [code, value] : object.items()) {
        if (!value.is_number())
            return std::nullopt;
        rates[code] = value.get<double>();
    }
    return rates;
}

// A rate that is zero, negative or not finite would turn an amount into infinity or nonsense:
// that currency is treated as unlisted.
std::optional<double> usableRate(const CurrencyRates::Rates& rates, const std::string& code)
{
    auto found = rates.find(code);
    if (found == rates.end() || !std::isfinite(found->second) || found->second <= 0)
        return std::nullopt;
    return found->second;
}

} // namespace

// The base class gets the fixed Russian message; the detail appears only in logDescription.
CurrencyRatesError::CurrencyRatesError(std::string detail)
    : base::Error("Сервис курсов валют вернул неверный ответ"), detail_(std::move(detail))
{
}

// One thread that runs the object's calls in turn.
struct CurrencyRates::Worker {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::deque<std::function<void(std::stop_token)>> jobs;
    // Declared last on purpose: the thread starts once the mutex, the condition and the queue
    // exist, and on destruction it is stopped and joined before they go.
    std::jthread thread;

    Worker()
        : thread([this](std::stop_token stop) { run(stop); })
    {
    }

    // Jobs must not let an exception out, since one leaving the thread function would end the
    // program; both kinds of job catch everything themselves.
    void run(std::stop_token stop)
    {
        while (true) {
            std::function<void(std::stop_token)> job;
            {
                std::unique_lock lock(mutex);
                // Wakes for a new job or for a stop request. After a stop the loop ends only when
                // the queue is empty, so a job still waiting runs with a token that is already
                // stopped.
                wake.wait(lock, stop, [&] { return !jobs.empty(); });
                if (jobs.empty())
                    return; // stopped
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs outside the lock, so add does not wait for a download in progress.
            job(stop);
        }
    }

    void add(std::function<void(std::stop_token)> job)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
};

CurrencyRates::CurrencyRates(std::string serviceURL, std::optional<fs::path> cacheFolder, Clock clock)
    : serviceURL_(std::move(serviceURL))
    , clock_(std::move(clock))
    , worker_(std::make_unique<Worker>())
{
    // kLatestPath begins with a slash, so trailing ones are removed to avoid a double slash in the
    // request URL.
    while (!serviceURL_.empty() && serviceURL_.back() == '/')
        serviceURL_.pop_back();
    fs::path folder = cacheFolder ? *cacheFolder : defaultCacheFolder();
    // The program's data folder, which also holds the database.
    base::makePrivateFolder(folder);
    cacheURL_ = folder / kCacheFileName;
}

// Waits until the worker thread has ended, because its jobs reach the other members through this.
CurrencyRates::~CurrencyRates()
{
    // Stopping cancels a transfer under way; jobs still queued are dropped with the worker.
    worker_.reset();
}

CurrencyRates& CurrencyRates::shared()
{
    // Both returns build the object directly in place; the class cannot be copied, and queued jobs
    // hold its address.
    static CurrencyRates instance = [] {
        if (std::getenv("LEXORA_UNDER_TEST")) {
            // Tests never touch the user's own cache.
            return CurrencyRates(kRatesServiceURL, fs::temp_directory_path() /
                                                       ("lexora-test-" + std::to_string(getpid())) / "Lexora");
        }
        return CurrencyRates();
    }();
    return instance;
}

fs::path CurrencyRates::defaultCacheFolder()
{
    return base::xdgDataHome() / "Lexora";
}

// The order of the cuts matters: the path and query go first, so an '@' or ':' in them cannot be
// taken for the end of the user part or the start of the port.
std::string CurrencyRates::serviceHost() const
{
    std::string_view url = serviceURL_;
    if (size_t scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find_first_of("/?#"));
    if (size_t at = url.rfind('@'); at != std::string_view::npos)
        url.remove_prefix(at + 1);
    // A bracketed IPv6 host contains colons itself, so it is not cut at the first one.
    if (!url.starts_with('['))
        url = url.substr(0, url.find(':'));
    return std::string(url);
}

void CurrencyRates::convert(double amount, std::string from, std::vector<std::string> to,
                            std::function<void(std::vector<Conversion>)> onResult,
                            std::function<void(std::exception_ptr)> onFailure)
{
    // The job owns its arguments, since the caller has usually returned before it runs. It is
    // mutable so that the callbacks can be moved on to the main loop.
    worker_->add([this, amount, from = std::move(from), to = std::move(to), onResult = std::move(onResult),
                  onFailure = std::move(onFailure)](std::stop_token stop) mutable {
        // A stopped worker belongs to an object (or a program) that is going away: nobody waits.
        try {
            auto result = convertNow(amount, from, to, stop);
            if (stop.stop_requested())
                return;
            if (onResult)
                base::mainLoop().post([onResult = std::move(onResult), result = std::move(result)]() mutable {
                    onResult(std::move(result));
                });
        } catch (...) {
            if (onFailure && !stop.stop_requested())
                base::mainLoop().post(
                    [onFailure = std::move(onFailure), error = std::current_exception()] { onFailure(error); });
        }
    });
}

// Must not be called from the worker thread: the job would wait behind the very call that waits
// for it.
std::vector<CurrencyRates::Conversion> CurrencyRates::convertBlocking(double amount, const std::string& from,
                                                                       const std::vector<std::string>& to)
{
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto promise = std::make_shared<std::promise<std::vector<Conversion>>>();
    auto future = promise->get_future();
    // Capturing from and to by reference works because this call stays in future.get() until the
    // job has set a value or an error.
    worker_->add([this, amount, &from, &to, promise](std::stop_token stop) {
        try {
            promise->set_value(convertNow(amount, from, to, stop));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future.get();
}

std::vector<CurrencyRates::Conversion> CurrencyRates::convertNow(double amount, const std::string& from,
                                                                  const std::vector<std::string>& to,
                                                                  std::stop_token stop)
{
    Rates rates = currentRates(stop);
    std::vector<Conversion> result;
    auto fromRate = usableRate(rates, from);
    if (!fromRate || to.empty())
        return result;
    // Rates are units per dollar, so the amount goes through dollars: 50 at a rate of 2 is 25
    // dollars, and 25 at a rate of 4 gives 100. The source currency needs a listed rate too, even
    // if it is the dollar.
    double dollars = amount / *fromRate;
    if (!std::isfinite(dollars))
        return result;
    for (const auto& code : to) {
        if (code == from)
            continue;
        auto rate = usableRate(rates, code);
        if (!rate)
            continue;
        double value = dollars * *rate;
        // Two finite factors can still overflow to infinity; such a result is left out like an
        // unlisted code.
        if (std::isfinite(value))
            result.push_back({code, value});
    }
    return result;
}

// Reads the cache file only while no snapshot is in memory. A snapshot too old to use directly is
// kept as the fallback for a failed download.
CurrencyRates::Rates CurrencyRates::currentRates(std::stop_token stop)
{
    if (!snapshot_)
        readCache();
    // A download time later than now is not believed: a damaged cache or a clock set back
    // would otherwise keep old rates until that date.
    auto now = clock_();
    // The limit is strict: rates exactly 43200 seconds old are downloaded again.
    if (snapshot_ && snapshot_->fetchedAt && *snapshot_->fetchedAt <= now
        && now - *snapshot_->fetchedAt < kTTL)
        return snapshot_->rates;
    try {
        Rates downloaded = fetch(stop);
        // The clock is read again after the transfer, so the age counts from the arrival of the
        // rates. The time is set here before writeCache, which dereferences it.
        snapshot_ = Snapshot{clock_(), downloaded};
        writeCache();
        return downloaded;
    } catch (const base::Cancelled&) {
        // A cancelled download is passed on and not answered with old rates, because the object is
        // being stopped.
        throw;
    } catch (...) {
        // The old download time stays as it is, so the next call tries the service again.
        if (snapshot_)
            return snapshot_->rates;
        throw;
    }
}

CurrencyRates::Rates CurrencyRates::fetch(std::stop_token stop) const
{
    base::HttpRequest request;
    request.url = serviceURL_ + kLatestPath;
    // The status is not looked at: the body says whether the rates are good.
    base::HttpResponse response = base::HttpClient::send(request, stop);
    auto body = base::parseJson(response.body);
    if (!body || !body->is_object())
        throw CurrencyRatesError("the answer is no JSON object (HTTP " + std::to_string(response.status) + ")");
    auto result = body->find("result");
    auto ratesValue = body->find("rates");
    if (result == body->end() || !result->is_string() || ratesValue == body->end())
        throw CurrencyRatesError("the answer lacks \"result\" or \"rates\"");
    auto rates = decodeRates(*ratesValue);
    if (!rates)
        throw CurrencyRatesError("\"rates\" is no map of numbers");
    // An answer that reports no success is refused even when its rates decode.
    if (result->get<std::string>() != "success")
        throw CurrencyRatesError("result \"" + result->get<std::string>() + "\"");
    return *rates;
}

// Any defect in the file leaves snapshot_ empty, and currentRates then goes on to download.
void CurrencyRates::readCache()
{
    auto json = base::readJsonStore(cacheURL_, "Курсы валют", kMaxCacheBytes);
    if (!json)
        return;
    auto fetchedAt = json->find("fetchedAt");
    auto rates = json->find("rates");
    if (fetchedAt == json->end() || !fetchedAt->is_number() || rates == json->end())
        return;
    auto decoded = decodeRates(*rates);
    if (!decoded)
        return;
    // A time that cannot be represented becomes an empty fetchedAt: the rates never count as fresh
    // but can still serve as the fallback.
    snapshot_ = Snapshot{base::fromReferenceSeconds(fetchedAt->get<double>()), std::move(*decoded)};
}

void CurrencyRates::writeCache() const
{
    base::Json rates = base::Json::object();
    for (const auto& [code, rate] : snapshot_->rates)
        rates[code] = rate;
    base::Json json = {{"fetchedAt", base::referenceSeconds(*snapshot_->fetchedAt)}, {"rates", rates}};
    try {
        base::writeFileAtomically(cacheURL_, base::dumpJson(json));
    } catch (const base::FileWriteError&) {
        // A cache that cannot be written only costs a download next time.
    }
}

} // namespace lexora
