#pragma once

#include <functional>
#include <string_view>

namespace base {

// How code below the kit (base, core) reaches the log without linking it: the kit's `Log`
// installs itself here at start. Without a sink, lines are dropped.
enum class LogLevel { info, warning, error };

using LogSinkFunction = std::function<void(LogLevel, std::string_view message)>;

void installLogSink(LogSinkFunction sink);
void log(LogLevel level, std::string_view message);

} // namespace base
