// The caller's cost of Log::info from four threads: the time stamp, the line, the hand-over to
// the writer and the journal entry all run on the caller. Every call must reach the writer.
//
//   LogBench [--benchmark_repetitions=10]
//   LEXORA_BENCH_STANDIN_JOURNAL=1 LogBench   (where no journald runs: a socket in its place
//                                               that takes and drops the datagrams)

#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/diagnostics/Log.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<uint64_t> calls{0};

void LogInfoFromFourThreads(benchmark::State& state)
{
    const std::string message = "Панель: открыта для org.gnome.Terminal, пунктов: 12";
    for (auto _ : state)
        orvane::Log::info(message);
    calls.fetch_add(state.iterations());
}
BENCHMARK(LogInfoFromFourThreads)->Threads(4)->Repetitions(5)->ReportAggregatesOnly(true);

// A datagram socket where the journal's would be, drained by a thread of its own.
class StandInJournal {
public:
    static constexpr const char* kPath = "/run/systemd/journal/socket";

    StandInJournal()
    {
        if (std::filesystem::exists(kPath))
            return;
        std::error_code ignored;
        madeFolder_ = std::filesystem::create_directories("/run/systemd/journal", ignored);
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", kPath);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "stand-in journal: cannot bind %s\n", kPath);
            return;
        }
        owned_ = true;
        drain_ = std::thread([this] {
            char buffer[65536];
            while (recv(fd_, buffer, sizeof buffer, 0) >= 0) {
            }
        });
    }
    ~StandInJournal()
    {
        if (!owned_)
            return;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        unlink(kPath);
        drain_.detach();
        if (madeFolder_) {
            rmdir("/run/systemd/journal");
            rmdir("/run/systemd");
        }
    }

private:
    int fd_ = -1;
    bool owned_ = false;
    bool madeFolder_ = false;
    std::thread drain_;
};

} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<StandInJournal> journal;
    if (const char* flag = std::getenv("LEXORA_BENCH_STANDIN_JOURNAL"); flag && flag[0] == '1')
        journal = std::make_unique<StandInJournal>();

    auto folder = std::filesystem::temp_directory_path() / ("lexora-logbench-" + std::to_string(getpid()));
    orvane::DiagnosticsTesting::useLogDirectory(folder);
    orvane::DiagnosticsTesting::captureUnifiedLog(false);
    auto before = orvane::DiagnosticsTesting::appendedLines();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    orvane::Log::flush();
    uint64_t appended = orvane::DiagnosticsTesting::appendedLines() - before;
    std::printf("calls %llu, appended by the writer %llu\n", static_cast<unsigned long long>(calls.load()),
                static_cast<unsigned long long>(appended));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return appended == calls.load() ? 0 : 1;
}
