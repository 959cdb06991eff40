#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvane {

// The log's serial writer: one thread ("orvanekit.log") appends lines in the order they were
// queued, rotating the file before an append when it is too big or too old.
class LogWriter {
public:
    static constexpr uintmax_t kMaxLogBytes = 2'000'000;
    static constexpr std::chrono::seconds kMaxLogAge{604'800};

    struct Files {
        std::filesystem::path current;
        std::filesystem::path older;
    };

    static LogWriter& shared();

    void setFiles(Files files);
    void append(std::string line);
    // Returns when everything queued before it is done. A no-op on the writer's own thread.
    void flush();
    void setClock(std::function<std::chrono::system_clock::time_point()> clock);
    std::chrono::system_clock::time_point now();
    uint64_t appendedLines() const { return appended_.load(std::memory_order_relaxed); }
    void resetAppendedLines() { appended_.store(0, std::memory_order_relaxed); }

    static std::optional<std::chrono::system_clock::time_point> creationTime(
        const std::filesystem::path& file);

private:
    LogWriter();
    struct Job {
        std::string line;
        std::function<void()> action; // set for everything that is not a line
    };
    void run();
    void writeBatch(std::deque<Job>& jobs);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    Files files_; // writer thread only
    std::mutex clockMutex_;
    std::function<std::chrono::system_clock::time_point()> clock_;
    std::atomic<bool> hasClock_{false};
    std::atomic<uint64_t> appended_{0};
    std::thread::id threadId_;
    std::thread thread_;
};

} // namespace orvane
