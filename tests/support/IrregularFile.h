#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <vector>

namespace test {

// Something other than a regular file where a file of ours belongs, as anyone may put there.
struct IrregularFile {
    const char* name;
    // Makes it at `file`; false when that failed.
    bool (*make)(const std::filesystem::path& file);
};

// A pipe, whose plain open waits for a writer, a folder, and a socket, which no open() opens.
const std::vector<IrregularFile>& irregularFiles();

// Lets an open of the pipe at `file` that waits for a writer go on.
void unblockPipe(const std::filesystem::path& file);

// What `read` gives, run on a thread of its own; nothing when it was still waiting after 30 s (far
// beyond a loaded machine) on the pipe at `file`, which is then unblocked so that the test ends.
template <class Read>
auto readUnlessBlocked(const std::filesystem::path& file, Read read) -> std::optional<decltype(read())>
{
    auto reading = std::async(std::launch::async, read);
    if (reading.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
        return reading.get();
    unblockPipe(file);
    reading.wait();
    return std::nullopt;
}

} // namespace test
