#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

namespace orvane {

// The transfers of the updater, run off the main thread. Redirects are followed to allowed
// addresses only (https, or loopback to loopback), at most five. Failures throw UpdateError with
// a Russian sentence; a stop request throws base::Cancelled.
namespace UpdateTransfer {

inline constexpr int kMaxRedirects = 5;

struct Options {
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(30)};
};

// The whole body of a 2xx answer, refused when longer than `maxBytes`.
std::string fetch(const std::string& url, size_t maxBytes, std::stop_token stop, const Options& options = {});

// Streams the body into `file` (replaced), hashing as it goes: refused as soon as it grows past
// `length`, and at the end unless it is exactly `length` bytes with that SHA-256 (lower-case
// hex). A refused file is removed.
void download(const std::string& url, const std::filesystem::path& file, uint64_t length,
    const std::string& sha256, std::stop_token stop, const Options& options = {});

// The SHA-256 of `data` in lower-case hex, the form the feed carries.
std::string sha256Hex(std::string_view data);

} // namespace UpdateTransfer
} // namespace orvane
