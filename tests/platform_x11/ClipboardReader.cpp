// Reads the clipboard once with the program's selection reader and quits at once, as the program
// does when the user quits during a read: the owner may still be sending. Prints "complete" or
// "incomplete". Built with sanitizers, its exit shows whether a reader's thread outlived what it uses.
// With "--on-line" it reads once a line comes on its input: a test first sets the owner up for it.
#include "platform/pasteboard/X11SelectionReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Threads of the process before the read: a sanitizer's own among them.
int threadsAtStart = 1;

int threadCount()
{
    char status[4096] = {};
    int fd = ::open("/proc/self/status", O_RDONLY);
    if (fd < 0)
        return 1;
    [[maybe_unused]] ssize_t got = ::read(fd, status, sizeof status - 1);
    ::close(fd);
    const char* line = std::strstr(status, "Threads:");
    return line ? std::atoi(line + 8) : 1;
}

// Registered before anything of the reader exists, so it runs after every static of the process
// is gone. It lets a thread still running finish first: what that thread then does to freed
// memory, the sanitizers report before the process ends.
void waitForOtherThreads()
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (threadCount() > threadsAtStart && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--on-line") == 0) {
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
    }
    // ThreadSanitizer starts a thread of its own with the process's first one.
    std::thread([] {}).join();
    threadsAtStart = threadCount();
    std::atexit(waitForOtherThreads);
    platform::PasteboardSnapshot snapshot;
    {
        platform::X11SelectionReader reader;
        snapshot = reader.read();
    }
    std::printf("%s\n", snapshot.complete() ? "complete" : "incomplete");
    std::fflush(stdout);
    return 0;
}
