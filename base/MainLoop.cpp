/*
 * Keeps the process's main loop as a plain pointer it does not own, so the loop must outlive its
 * users.
 */
#include "base/MainLoop.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace base {
namespace {
std::atomic<MainLoop*> installed{nullptr};
}

MainLoop& mainLoop()
{
    MainLoop* loop = installed.load(std::memory_order_acquire);
    if (!loop) {
        std::fputs("base::mainLoop() called before a main loop was installed\n", stderr);
        std::abort();
    }
    return *loop;
}

// The release store pairs with the acquire load above, so a thread that sees the pointer also sees
// the loop fully constructed.
void installMainLoop(MainLoop* loop) { installed.store(loop, std::memory_order_release); }

} // namespace base
