/*
 * Holds the process-wide log sink behind a mutex and forwards messages to it. An empty function
 * passed to `installLogSink` removes the sink.
 */
#include "base/LogSink.h"

#include <memory>
#include <mutex>

namespace base {
namespace {
std::mutex sinkMutex;
std::shared_ptr<LogSinkFunction> currentSink;
} // namespace

void installLogSink(LogSinkFunction sink)
{
    auto shared = sink ? std::make_shared<LogSinkFunction>(std::move(sink)) : nullptr;
    std::lock_guard lock(sinkMutex);
    currentSink = std::move(shared);
}

void log(LogLevel level, std::string_view message)
{
    std::shared_ptr<LogSinkFunction> sink;
    {
        std::lock_guard lock(sinkMutex);
        // The copy keeps the sink alive if another thread replaces it meanwhile, and lets it run
        // unlocked, so a sink may itself call `log`.
        sink = currentSink;
    }
    if (sink)
        (*sink)(level, message);
}

} // namespace base
