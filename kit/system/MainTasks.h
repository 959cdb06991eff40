#pragma once

#include "base/MainLoop.h"

#include <chrono>
#include <functional>

namespace orvane {

// Runs `fn` on the main thread after `delay`, with no handle to keep: for the steps of a task
// that nobody cancels. The wait keeps itself alive until it has run.
void runAfter(std::chrono::milliseconds delay, std::function<void()> fn);

} // namespace orvane
