/*
 * Runs CurrencyRates against a loopback HTTP server, a temporary cache folder and a clock the
 * fixture controls. A conversion takes its rates from memory, from a cache file less than twelve
 * hours old, or from a download that also rewrites the file; older rates stand in when the
 * download fails. The tests tell these sources apart mainly by counting the requests the server
 * has seen. Later tests cover delivery on the main loop, calls from two threads and destruction
 * during a download.
 */
#include "core/detect/CurrencyRates.h"

#include "base/Json.h"
#include "base/Text.h"
#include "base/TransferError.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MainLoopFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;
using lexora::CurrencyRates;
using Conversion = CurrencyRates::Conversion;
using test::ServerReply;

namespace {

constexpr double kReferenceDate = 978307200; // 1 January 2001, in Unix seconds
// Rates are units per dollar, so a conversion divides by the source rate and multiplies by the
// target rate: 100 EUR / 0.9 * 90 = 10000 RUB.
const std::string kGoodAnswer =
    R"({"result":"success","base_code":"USD","rates":{"USD":1,"EUR":0.9,"RUB":90,"GBP":0.8}})";

// A service address where nothing listens.
std::string unreachableURL()
{
    // The server is destroyed on return, after its address has been taken, so the caller gets an
    // address whose listener is gone.
    test::LoopbackServer closed;
    return closed.url();
}

class CurrencyRatesTest : public test::MainLoopTest {
protected:
    test::LoopbackServer server;
    test::TempDir cache;
    // Whole seconds, so that the cache file holds the time exactly.
    std::chrono::system_clock::time_point now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

    // An empty url selects the loopback server. The service reads the time through the fixture's
    // `now`, the same value writeCache counts back from, so cache ages are exact; the lambda holds
    // `this`, so the service must not outlive the fixture.
    std::unique_ptr<CurrencyRates> rates(std::string url = {})
    {
        return std::make_unique<CurrencyRates>(url.empty() ? server.url() : url, cache.path(),
                                               [this] { return now; });
    }

    // A negative age places the download in the future. The default rates give 100 RUB for one
    // EUR, just as kGoodAnswer does (50 / 0.5 and 90 / 0.9), so the amount alone does not tell
    // which of the two was used.
    void writeCache(std::chrono::system_clock::duration age, const std::string& rates = R"({"EUR":0.5,"RUB":50})")
    {
        // The file counts seconds from kReferenceDate instead of the Unix epoch, hence the
        // subtraction.
        double fetchedAt = std::chrono::duration<double>((now - age).time_since_epoch()).count() - kReferenceDate;
        cache.write("rates.json", R"({"fetchedAt":)" + base::formatDouble(fetchedAt) + R"(,"rates":)" + rates + "}");
    }

    void answer(ServerReply reply) { server.on("GET", "/v6/latest/USD", std::move(reply)); }
};

void expectConversions(const std::vector<Conversion>& got, const std::vector<Conversion>& expected)
{
    // A size mismatch leaves this helper before the loop can index past the shorter vector; the
    // calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, expected[i].code);
        // The tolerance grows with the value: 10000 may be off by 0.00001, while an expected 0
        // would have to match exactly.
        EXPECT_NEAR(got[i].value, expected[i].value, 1e-9 * std::abs(expected[i].value));
    }
}

} // namespace

TEST_F(CurrencyRatesTest, DownloadsConvertsAndCaches)
{
    answer(ServerReply::json(200, kGoodAnswer));
    auto service = rates();
    expectConversions(service->convertBlocking(100, "EUR", {"USD", "RUB"}), {{"USD", 111.11111111111111}, {"RUB", 10000}});

    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/v6/latest/USD");

    auto file = base::parseJson(cache.read("rates.json"));
    ASSERT_TRUE(file && file->is_object());
    // Only the time and the rates are stored; "result" and "base_code" from the answer are not
    // carried over.
    EXPECT_EQ(file->size(), 2u);
    EXPECT_NEAR((*file)["fetchedAt"].get<double>(),
                std::chrono::duration<double>(now.time_since_epoch()).count() - kReferenceDate, 0.001);
    EXPECT_EQ((*file)["rates"]["RUB"], 90);

    // The rates in memory serve the next call.
    EXPECT_EQ(service->convertBlocking(1, "USD", {"GBP"}), (std::vector<Conversion>{{"GBP", 0.8}}));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(CurrencyRatesTest, TargetsKeepTheirOrderAndLeaveOutTheSourceAndUnknownCodes)
{
    answer(ServerReply::json(200, kGoodAnswer));
    auto service = rates();
    // 90 RUB is one dollar here, so the results equal the target rates. Dropping RUB and XXX does
    // not disturb the order of the others.
    expectConversions(service->convertBlocking(90, "RUB", {"GBP", "RUB", "XXX", "EUR"}), {{"GBP", 0.8}, {"EUR", 0.9}});
    EXPECT_TRUE(service->convertBlocking(90, "RUB", {}).empty());
    // An unknown source gives an empty list and no exception, unlike having no rates at all.
    EXPECT_TRUE(service->convertBlocking(90, "XXX", {"EUR"}).empty());
    EXPECT_TRUE(service->convertBlocking(90, "rub", {"EUR"}).empty()); // codes are compared exactly
}

TEST_F(CurrencyRatesTest, UnusableRatesMakeTheirCurrencyUnavailable)
{
    // A rate of zero or below counts as missing on both sides: as a source it would be the
    // divisor, as a target it would give a zero or negative amount.
    answer(ServerReply::json(200, R"({"result":"success","rates":{"USD":1,"ZER":0,"NEG":-2,"EUR":0.9}})"));
    auto service = rates();
    EXPECT_TRUE(service->convertBlocking(10, "ZER", {"EUR", "USD"}).empty());
    EXPECT_TRUE(service->convertBlocking(10, "NEG", {"EUR"}).empty());
    expectConversions(service->convertBlocking(10, "USD", {"ZER", "NEG", "EUR"}), {{"EUR", 9}});
}

TEST_F(CurrencyRatesTest, CacheAgeDecidesWhetherToDownload)
{
    answer(ServerReply::json(200, kGoodAnswer));
    struct Case {
        std::chrono::system_clock::duration age;
        size_t requests;
    };
    // The limit itself is already stale: one second under twelve hours makes no request, exactly
    // twelve hours makes one.
    const Case cases[] = {
        {12h - 1s, 0},
        {12h, 1},
        {48h, 1},
        {-1h, 1}, // a download time later than now is not believed
    };
    size_t before = 0;
    for (const auto& c : cases) {
        writeCache(c.age);
        // Each row needs a new service, because one that had already loaded rates could answer
        // from memory without looking at the file.
        auto service = rates();
        service->convertBlocking(1, "USD", {"EUR"});
        // The server's count runs on through all rows, so only the difference from the previous
        // row is compared.
        EXPECT_EQ(server.requestCount() - before, c.requests)
            << std::chrono::duration_cast<std::chrono::seconds>(c.age).count();
        before = server.requestCount();
    }
}

TEST_F(CurrencyRatesTest, DownloadTimesTheClockCannotHoldMakeTheCacheStale)
{
    answer(ServerReply::json(200, kGoodAnswer));
    // With a clock of 64-bit nanoseconds, 9e9 seconds after 2001 falls in 2286, past the clock's
    // end in 2262. -1e10 falls in 1684, which still fits, but its distance from today exceeds the
    // 292 years a duration can hold. The age check therefore has to guard the subtraction as well
    // as the conversion.
    for (const std::string fetchedAt : {"1e300", "-1e300", "-1e10", "9e9"}) {
        cache.write("rates.json", R"({"fetchedAt":)" + fetchedAt + R"(,"rates":{"EUR":0.5,"RUB":50}})");
        size_t before = server.requestCount();
        expectConversions(rates()->convertBlocking(100, "EUR", {"RUB"}), {{"RUB", 10000}});
        EXPECT_EQ(server.requestCount(), before + 1) << fetchedAt;

        // Stale rates still stand in when the download fails.
        cache.write("rates.json", R"({"fetchedAt":)" + fetchedAt + R"(,"rates":{"EUR":0.5,"RUB":50}})");
        // The stale file had to be written a second time, since the successful download above
        // replaced it with fresh rates.
        expectConversions(rates(unreachableURL())->convertBlocking(10, "EUR", {"RUB"}), {{"RUB", 1000}});
    }
}

TEST_F(CurrencyRatesTest, FreshCacheIsUsedWithoutARequest)
{
    writeCache(1h);
    auto service = rates(unreachableURL());
    expectConversions(service->convertBlocking(10, "EUR", {"RUB"}), {{"RUB", 1000}});
}

TEST_F(CurrencyRatesTest, FailedDownloadsFallBackToOlderRates)
{
    struct Case {
        std::string name;
        std::string url; // empty: the loopback server with `reply`
        ServerReply reply;
    };
    const Case cases[] = {
        {"unreachable", unreachableURL(), {}},
        {"not json", {}, ServerReply::json(200, "<html>busy</html>")},
        {"error result", {}, ServerReply::json(200, R"({"result":"error","error-type":"quota-reached"})")},
        {"no rates", {}, ServerReply::json(200, R"({"result":"success"})")},
        {"rates not numbers", {}, ServerReply::json(200, R"({"result":"success","rates":{"EUR":"0.9"}})")},
        {"server error", {}, ServerReply::json(500, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.url.empty())
            answer(c.reply);
        // 48 hours is past the limit, so the service tries to download first and turns to these
        // rates only after that fails: 10 / 0.5 * 50 = 1000.
        writeCache(48h);
        auto stale = rates(c.url);
        expectConversions(stale->convertBlocking(10, "EUR", {"RUB"}), {{"RUB", 1000}});

        std::filesystem::remove(cache / "rates.json");
        // A second service starts with nothing in memory, so with the file removed it has no older
        // rates to fall back on.
        auto empty = rates(c.url);
        // The exception type tells the causes apart: TransferError when no connection is made,
        // CurrencyRatesError when the server answered with something unusable, status 500
        // included.
        if (c.url.empty()) {
            EXPECT_THROW(empty->convertBlocking(10, "EUR", {"RUB"}), lexora::CurrencyRatesError);
        } else {
            EXPECT_THROW(empty->convertBlocking(10, "EUR", {"RUB"}), base::TransferError);
        }
    }
}

TEST_F(CurrencyRatesTest, CorruptCacheCountsAsNoneAndIsRewritten)
{
    answer(ServerReply::json(200, kGoodAnswer));
    // The rows are broken JSON, a time that is text, a missing time, a rate that is null, and an
    // array in place of the object.
    for (const std::string corrupt : {"{not json", R"({"fetchedAt":"yesterday","rates":{}})", R"({"rates":{"EUR":1}})",
                                      R"({"fetchedAt":1,"rates":{"EUR":null}})", "[]"}) {
        cache.write("rates.json", corrupt);
        size_t before = server.requestCount();
        auto service = rates();
        expectConversions(service->convertBlocking(100, "EUR", {"RUB"}), {{"RUB", 10000}});
        EXPECT_EQ(server.requestCount(), before + 1) << corrupt;
        auto file = base::parseJson(cache.read("rates.json"));
        ASSERT_TRUE(file) << corrupt;
        EXPECT_EQ((*file)["rates"]["EUR"], 0.9);
    }
}

TEST_F(CurrencyRatesTest, AnswersArriveOnTheMainLoop)
{
    answer(ServerReply::json(200, kGoodAnswer));
    auto service = rates();
    std::optional<std::vector<Conversion>> result;
    service->convert(1, "USD", {"EUR"}, [&](std::vector<Conversion> got) {
        EXPECT_TRUE(base::mainLoop().isMainThread());
        result = std::move(got);
    });
    // The callback is delivered through the main loop, so nothing arrives until the loop runs.
    // Waiting here also keeps `result` alive for the lambda that refers to it.
    ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, (std::vector<Conversion>{{"EUR", 0.9}}));

    std::filesystem::remove(cache / "rates.json");
    // With no file, no rates in memory and no server, the failure has to reach the error callback
    // instead of the result callback.
    auto offline = rates(unreachableURL());
    std::exception_ptr failure;
    offline->convert(
        1, "EUR", {"USD"}, [](std::vector<Conversion>) { ADD_FAILURE() << "no rates to convert with"; },
        [&](std::exception_ptr error) { failure = error; });
    ASSERT_TRUE(loop.runUntil([&] { return failure != nullptr; }));
}

TEST_F(CurrencyRatesTest, CallsTakeTurnsSoOneDownloadServesBoth)
{
    ServerReply slow = ServerReply::json(200, kGoodAnswer);
    // The pause keeps the first download open long enough for the other call to arrive. That call
    // waits its turn and then finds the rates in memory, which is why one request is enough.
    slow.pauseBeforeHead = 100ms;
    answer(slow);
    auto service = rates();
    std::vector<Conversion> first, second;
    std::thread a([&] { first = service->convertBlocking(1, "USD", {"EUR"}); });
    std::thread b([&] { second = service->convertBlocking(1, "USD", {"RUB"}); });
    a.join();
    b.join();
    EXPECT_EQ(first, (std::vector<Conversion>{{"EUR", 0.9}}));
    EXPECT_EQ(second, (std::vector<Conversion>{{"RUB", 90}}));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(CurrencyRatesTest, DestroyingCancelsADownloadAndTellsNobody)
{
    ServerReply stalled = ServerReply::json(200, "");
    stalled.stall = true;
    answer(stalled);
    auto service = rates();
    bool called = false;
    service->convert(
        1, "USD", {"EUR"}, [&](std::vector<Conversion>) { called = true; }, [&](std::exception_ptr) { called = true; });
    // Waiting for the request makes sure that reset() meets a download in progress and not one
    // that has yet to begin.
    ASSERT_TRUE(server.waitForRequests(1));
    auto started = std::chrono::steady_clock::now();
    service.reset();
    // The stalled reply does not finish by itself, so a destructor that waited for it instead of
    // cancelling would exceed this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // Runs whatever is already queued on the loop, so that a callback posted before the
    // cancellation would show up in `called`.
    loop.drain();
    EXPECT_FALSE(called);
}

TEST(CurrencyRates, ServiceHostAndDefaultFolder)
{
    test::TempDir cache;
    EXPECT_EQ(CurrencyRates("https://open.er-api.com/", cache.path()).serviceHost(), "open.er-api.com");
    EXPECT_EQ(CurrencyRates("http://127.0.0.1:8080", cache.path()).serviceHost(), "127.0.0.1");
    EXPECT_EQ(CurrencyRates("http://127.0.0.1:8080", cache.path() / "made").cacheURL(),
              cache.path() / "made" / "rates.json");
    EXPECT_TRUE(std::filesystem::is_directory(cache.path() / "made"));

    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards `old`
    // is only tested for null, to choose between restoring the variable and removing it.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(CurrencyRates::defaultCacheFolder(), std::filesystem::path("/data/home/Lexora"));
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
