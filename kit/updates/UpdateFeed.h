#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One release offered by the feed. The archive is bound by its length and SHA-256, both covered
// by the feed's signature.
struct UpdateItem {
    std::string version;
    std::string archiveURL;
    uint64_t length = 0;
    std::string sha256; // 64 lower-case hex digits
    std::string releasePage;
    std::string notes;

    bool operator==(const UpdateItem&) const = default;
};

// The signed update feed, a JSON object:
//   {"serial": 7, "items": [{"version": "0.2.0", "archive": "https://…/Lexora-0.2.0-Linux.tar.gz",
//     "length": 123456, "sha256": "…", "releasePage": "https://…", "notes": "…"}]}
// `serial` grows with every published feed, so an older feed replayed later is refused.
struct UpdateFeed {
    static constexpr uint64_t kMaxArchiveBytes = 512ull * 1024 * 1024;

    int64_t serial = 0;
    std::vector<UpdateItem> items;

    // Throws UpdateError when the text is not a well-formed feed.
    static UpdateFeed parse(std::string_view json);
    // https, or plain http to a loopback address (tests).
    static bool isAllowedAddress(std::string_view url);

    // The newest item strictly newer than `current`; none when there is none.
    std::optional<UpdateItem> newestAfter(std::string_view current) const;
};

} // namespace orvane
