#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace base {

// What reading a file from the user's folders found. Anyone can put a pipe, a device, a socket or
// a folder where a file of ours belongs; such a thing is never opened in a way that could wait for
// a writer, and is reported as `notRegular` for the caller to set aside or pass over. So is a file
// larger than the caller's limit, as `tooLarge`, without being read.
struct FileRead {
    enum class Outcome {
        read,       // a regular file; `text` holds what was asked for
        missing,    // no such file, or it cannot be opened
        notRegular, // a pipe, device, socket or folder in the file's place
        tooLarge,   // a regular file larger than the limit, left unread
        failed,     // a regular file whose reading failed midway
    };
    Outcome outcome = Outcome::missing;
    std::string text;
    // Where `text` begins in the file: above 0 only when the file held more than was asked for.
    std::uintmax_t from = 0;

    bool isRead() const { return outcome == Outcome::read; }
};

// Reads `file` whole when it holds at most `maxBytes`.
FileRead readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes);
// Reads the last `lastBytes` bytes of `file`, or all of a shorter one.
FileRead readRegularFileTail(const std::filesystem::path& file, std::uintmax_t lastBytes);

} // namespace base
