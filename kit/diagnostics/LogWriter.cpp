/*
 * Writes log lines to disk on one background thread, so callers merely queue them. run() takes the
 * whole queue at once and writeBatch() works through it in order, moving a file that is too large
 * or too old aside. File changes and flush requests are jobs in the same queue and so take effect
 * exactly between the lines before and after them. files_ is used on that thread alone and needs
 * no lock.
 */
#include "kit/diagnostics/LogWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <future>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

using Clock = std::chrono::system_clock;

// `created` stays empty where the file system does not record a creation time.
struct FileFacts {
    uintmax_t size = 0;
    std::optional<Clock::time_point> created;
};

std::optional<FileFacts> readFacts(const std::filesystem::path& file)
{
    struct statx info {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_SIZE | STATX_BTIME, &info) != 0)
        return std::nullopt;
    FileFacts facts;
    facts.size = info.stx_size;
    if (info.stx_mask & STATX_BTIME) {
        facts.created = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::seconds(info.stx_btime.tv_sec) + std::chrono::nanoseconds(info.stx_btime.tv_nsec)));
    }
    return facts;
}

// Appends to the file, creating it when it does not exist. An existing file is never replaced:
// when it cannot be opened for appending, the bytes are lost.
void appendBytes(const std::filesystem::path& file, const std::string& bytes)
{
    if (bytes.empty())
        return;
    // O_NONBLOCK keeps the thread from hanging if the path is a pipe without a reader: the open
    // fails instead. The mode applies just to a file created here.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is tried again and a partial one goes on from `done`; another
        // failure gives up the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

} // namespace

LogWriter& LogWriter::shared()
{
    // Never torn down: lines logged during exit must not meet a destroyed writer.
    static LogWriter* writer = new LogWriter();
    return *writer;
}

LogWriter::LogWriter()
{
    std::promise<void> started;
    auto ready = started.get_future();
    thread_ = std::thread([this, &started] {
        pthread_setname_np(pthread_self(), "orvanekit.log");
        threadId_ = std::this_thread::get_id();
        started.set_value();
        run();
    });
    // Waits until threadId_ is set, because flush() compares against it without a lock.
    ready.wait();
    // The thread runs until the process ends, and destroying a std::thread that is still joinable
    // would terminate the program.
    thread_.detach();
}

void LogWriter::setFiles(Files files)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{{}, [this, files = std::move(files)] { files_ = files; }});
    wake_.notify_one();
}

void LogWriter::append(std::string line)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(line), nullptr});
    wake_.notify_one();
}

void LogWriter::flush()
{
    // On the writer's own thread the wait would never end, since that thread is the one that has
    // to run the job.
    if (std::this_thread::get_id() == threadId_)
        return;
    std::promise<void> done;
    auto finished = done.get_future();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{{}, [&done] { done.set_value(); }});
        wake_.notify_one();
    }
    finished.wait();
}

void LogWriter::setClock(std::function<Clock::time_point()> clock)
{
    std::lock_guard lock(clockMutex_);
    // The flag spares now() the mutex while no clock is set.
    hasClock_.store(clock != nullptr);
    clock_ = std::move(clock);
}

Clock::time_point LogWriter::now()
{
    if (!hasClock_.load(std::memory_order_relaxed))
        return Clock::now();
    std::lock_guard lock(clockMutex_);
    // Tested again under the lock, as the clock may have been removed since the flag was read. It
    // runs with the lock held, so it must not call now() or setClock().
    return clock_ ? clock_() : Clock::now();
}

std::optional<Clock::time_point> LogWriter::creationTime(const std::filesystem::path& file)
{
    auto facts = readFacts(file);
    return facts ? facts->created : std::nullopt;
}

void LogWriter::run()
{
    std::deque<Job> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            // Swapping keeps the lock short: the disk is written without it, and append() does not
            // wait for that.
            batch.swap(jobs_);
        }
        writeBatch(batch);
        batch.clear();
    }
}

// Consecutive lines go out in one write. The size is tracked from one query per batch, so the
// rotation decision per line is the one a query before each append would give.
void LogWriter::writeBatch(std::deque<Job>& jobs)
{
    std::string pending;
    std::optional<FileFacts> facts;
    bool factsRead = false;

    auto writePending = [&] {
        appendBytes(files_.current, pending);
        pending.clear();
    };

    for (Job& job : jobs) {
        if (job.action) {
            // Lines gathered so far go out before the action, so flush() reports them as written
            // and setFiles() leaves them in the old file. The action may change the file, so its
            // facts are read anew.
            writePending();
            factsRead = false;
            job.action();
            continue;
        }
        if (files_.current.empty())
            continue;
        if (!factsRead) {
            facts = readFacts(files_.current);
            factsRead = true;
        }
        if (facts) {
            auto time = now();
            // Without a known creation time the age is zero, and size alone decides.
            auto age = time - facts->created.value_or(time);
            // The size before this line is compared, so a file exactly at the limit still takes
            // one more line. Pending lines are written before the rename because they belong to
            // the file being moved aside.
            if (facts->size > kMaxLogBytes || age > kMaxLogAge) {
                writePending();
                std::error_code ignored;
                std::filesystem::remove(files_.older, ignored);
                std::filesystem::rename(files_.current, files_.older, ignored);
                facts.reset(); // the next append creates a new file
            }
        }
        pending += job.line;
        if (facts) {
            // Counts bytes still in `pending` too, so the limit holds within a batch.
            facts->size += job.line.size();
        } else {
            // The file does not exist yet: writing at once creates it, and its facts can then be
            // read for the lines that follow.
            writePending();
            facts = readFacts(files_.current);
        }
        appended_.fetch_add(1, std::memory_order_relaxed);
    }
    writePending();
}

} // namespace orvane
