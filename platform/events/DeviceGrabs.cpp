/*
 * Keeps a short history of grabs as ranges of request serials, and answers whether an event fell
 * inside one of its device's.
 */
#include "platform/events/DeviceGrabs.h"

#include <algorithm>

namespace platform {
namespace {

// Older grabs matter only while their events may still be queued.
constexpr size_t kKeptRanges = 16;

} // namespace

void DeviceGrabs::grabbed(int device, unsigned long serial)
{
    ranges_.push_back({device, serial, 0});
    // Stops at a front range still open, so a lasting grab is not forgotten even past 16 entries.
    while (ranges_.size() > kKeptRanges && ranges_.front().end != 0)
        ranges_.pop_front();
}

void DeviceGrabs::ungrabbed(int device, unsigned long serial)
{
    for (Range& range : ranges_)
        if (range.device == device && range.end == 0)
            range.end = serial;
}

bool DeviceGrabs::kept(int device, unsigned long serial) const
{
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& range) {
        // The end is exclusive: a grab from 100 to 120 keeps 119 but not 120.
        return range.device == device && serial >= range.start && (range.end == 0 || serial < range.end);
    });
}

std::vector<int> DeviceGrabs::devices() const
{
    std::vector<int> out;
    for (const Range& range : ranges_)
        if (range.end == 0)
            out.push_back(range.device);
    return out;
}

} // namespace platform
