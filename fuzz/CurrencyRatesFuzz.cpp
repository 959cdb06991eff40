// The rate cache rates.json as a previous run (or anything else) left it.

#include "core/detect/CurrencyRates.h"
#include "fuzz/Fuzzing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include "base/Json.h"

#include <cmath>

namespace {


// 2023-11-14 22:13:20 UTC, in the cache's seconds since 2001.
constexpr double kNowReferenceSeconds = 1'700'000'000.0 - 978'307'200.0;
// Twelve hours. The freshness verdict below holds only while this equals the lifetime
// CurrencyRates applies.
constexpr double kTTLSeconds = 43200;
// The downloaded rate of EUR, unlike any a seed holds.
constexpr double kDownloadedEuro = 0.5;

// One server for the whole process, with its route registered on the first call. Its request count
// keeps growing from input to input, so callers compare counts instead of expecting a fixed
// number.
test::LoopbackServer& rateService()
{
    static test::LoopbackServer server;
    static const bool routed = [] {
        server.on("GET", lexora::CurrencyRates::kLatestPath,
            test::ServerReply::json(200, R"({"result":"success","rates":{"USD":1,"EUR":0.5,"RUB":90}})"));
        return true;
    }();
    (void)routed;
    return server;
}

// The cache's time when it is a usable cache, for the harness's own judgement of freshness.
std::optional<double> fetchedAt(std::string_view text)
{
    auto json = base::parseJson(text);
    if (!json || !json->is_object())
        return std::nullopt;
    auto at = json->find("fetchedAt");
    auto rates = json->find("rates");
    if (at == json->end() || !at->is_number() || rates == json->end() || !rates->is_object())
        return std::nullopt;
    // One rate that is not a number makes the whole cache unusable; an empty rates object passes.
    for (const auto& [code, value] : rates->items())
        if (!value.is_number())
            return std::nullopt;
    return at->get<double>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text = fuzz::bytes(data, size);
    auto cachedAt = fetchedAt(text);
    // Both tests negate a comparison, so a NaN would count as beyond the limit.
    bool beyondNow = cachedAt && !(*cachedAt <= kNowReferenceSeconds);
    bool beyondClock = cachedAt && !(std::fabs(*cachedAt) < 9e9);

    test::TempDir folder;
    // Written before the CurrencyRates object is built, so the object meets the file as a leftover
    // of an earlier run.
    folder.write(lexora::CurrencyRates::kCacheFileName, std::string(text));
    auto& server = rateService();
    size_t requestsBefore = server.requestCount();
    std::vector<lexora::CurrencyRates::Conversion> converted;
    {
        // The same instant as kNowReferenceSeconds, counted from 1970. The two must change
        // together.
        auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
        lexora::CurrencyRates rates(server.url(), folder.path(), [now] { return now; });
        converted = rates.convertBlocking(100, "USD", {"EUR", "RUB", "USD"});
    }
    for (const auto& conversion : converted) {
        fuzz::check(conversion.code != "USD", "a conversion into the currency converted from");
        fuzz::check(std::isfinite(conversion.value), "a converted amount that is not finite");
    }
    // Now is 721692800 in the cache's seconds, so the limit is 721649600: a cache from 721649601
    // is fresh, while an older, future or unusable one calls for a download.
    bool fresh = cachedAt && *cachedAt > kNowReferenceSeconds - kTTLSeconds && !beyondNow && !beyondClock;
    bool downloaded = server.requestCount() > requestsBefore;
    // Within a millisecond of the expiry either answer is right.
    bool atExpiry = cachedAt && std::fabs(*cachedAt - (kNowReferenceSeconds - kTTLSeconds)) < 1e-3;
    // Exactly one of the two must hold: a fresh cache without a request, or a request without a
    // fresh cache.
    fuzz::check(atExpiry || downloaded != fresh,
        fresh ? "a fresh cache downloaded again" : "a stale cache used without a download");
    if (downloaded) {
        // EUR was asked for first, so it must come first. 100 * 0.5 is exact in binary, which
        // allows comparing with ==.
        fuzz::check(!converted.empty() && converted.front().code == "EUR"
                && converted.front().value == 100 * kDownloadedEuro,
            "the downloaded rates not used");
    }
    return 0;
}
