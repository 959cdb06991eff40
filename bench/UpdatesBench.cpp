// The updater's costs: checking a feed's Ed25519 signature (target ≤ 1 ms), and a download
// hashed while it streams to a file, whose peak memory must grow by at most 8 MB however large
// the archive is (the rss_growth_MB counter; the loopback server's own copy of the body is made
// before the measurement starts).
//
//   UpdatesBench

#include "kit/updates/Ed25519.h"
#include "kit/updates/UpdateTransfer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace {

std::string feed()
{
    std::string text = R"({"serial":42,"items":[)";
    for (int i = 0; i < 20; ++i)
        text += std::string(i ? "," : "") + R"({"version":"1.)" + std::to_string(i)
            + R"(.0","archive":"https://example.org/Lexora.tar.gz","length":12345678,"sha256":")"
            + std::string(64, 'a') + R"(","releasePage":"https://example.org/r","notes":")"
            + std::string(300, 'n') + R"("})";
    return text + "]}";
}

void VerifyFeedSignature(benchmark::State& state)
{
    const auto keys = orvane::Ed25519::generate();
    const std::string text = feed();
    const auto signature = orvane::Ed25519::sign(keys.privateKey, text);
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::Ed25519::verify(keys.publicKey, text, signature));
    state.counters["feed_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(VerifyFeedSignature)->Unit(benchmark::kMicrosecond);

// Resident memory now, in KiB.
long rssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    }
    return 0;
}

// The highest resident memory seen while it lives, sampled every millisecond.
class RssSampler {
public:
    RssSampler()
        : thread_([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                peak_ = std::max(peak_.load(), rssKiB());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }
    long peak() const { return peak_; }

private:
    std::atomic<long> peak_{0};
    std::jthread thread_;
};

void DownloadHashedWhileStreaming(benchmark::State& state)
{
    const size_t megabytes = static_cast<size_t>(state.range(0));
    test::LoopbackServer server;
    test::TempDir dir;
    std::string body(megabytes << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string hash = orvane::UpdateTransfer::sha256Hex(body);
    test::ServerReply reply;
    reply.chunked = false;
    for (size_t at = 0; at < body.size(); at += 1 << 20)
        reply.parts.push_back({body.substr(at, 1 << 20)});
    server.on("GET", "/a.tar.gz", reply);
    const size_t length = body.size();
    body = std::string();

    // One untimed run first, so the server's buffers and libcurl's are in place.
    orvane::UpdateTransfer::download(server.url() + "/a.tar.gz", dir / "a.tar.gz", length, hash, {});
    const long before = rssKiB();
    long peak = before;
    for (auto _ : state) {
        RssSampler sampler;
        orvane::UpdateTransfer::download(server.url() + "/a.tar.gz", dir / "a.tar.gz", length, hash, {});
        peak = std::max(peak, sampler.peak());
    }
    state.counters["rss_growth_MB"] = static_cast<double>(peak - before) / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}
BENCHMARK(DownloadHashedWhileStreaming)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
