/*
 * Turns the command line of a screenshot run into its folder, dark flag and window height. Only
 * the folder is mandatory: an unusable height falls back to the default instead of refusing the
 * run.
 */
#include "app/SnapshotRequest.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lexora {

namespace {

// The argument after the first `flag`, if any.
std::optional<std::string> valueAfter(const std::vector<std::string>& arguments, const std::string& flag)
{
    auto found = std::find(arguments.begin(), arguments.end(), flag);
    if (found == arguments.end() || std::next(found) == arguments.end())
        return std::nullopt;
    return *std::next(found);
}

double heightFrom(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return SnapshotRequest::kDefaultHeight;
    double value = 0;
    const char* end = text->data() + text->size();
    auto [stop, error] = std::from_chars(text->data(), end, value);
    // "900" is taken as it is. "900px" stops the parser before the end, "nan" parses but is not
    // finite, and "200" is below the minimum, so these three give 620.
    bool usable = error == std::errc() && stop == end && std::isfinite(value)
        && value >= SnapshotRequest::kMinHeight && value <= SnapshotRequest::kMaxHeight;
    return usable ? value : SnapshotRequest::kDefaultHeight;
}

} // namespace

std::optional<SnapshotRequest> SnapshotRequest::parse(const std::vector<std::string>& arguments)
{
    std::optional<std::string> folder = valueAfter(arguments, "--snapshot");
    // In `--snapshot --dark` the next flag must not pass for a folder.
    if (!folder || folder->starts_with("-"))
        return std::nullopt;
    SnapshotRequest request;
    request.folder = *folder;
    request.dark = std::find(arguments.begin(), arguments.end(), "--dark") != arguments.end();
    request.height = heightFrom(valueAfter(arguments, "--height"));
    return request;
}

} // namespace lexora
