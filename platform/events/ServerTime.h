#pragma once

#include <cstdint>

namespace platform {

// X server times are 32-bit milliseconds that wrap after about 49 days; the taps' timing needs
// them on one 64-bit line. Times arrive nearly in order, so a step back by more than half the
// range is a wrap.
class ServerTime {
public:
    uint64_t unwrap(uint32_t time)
    {
        if (seen_ && time < last_ && last_ - time > 0x80000000u)
            high_ += uint64_t(1) << 32;
        else if (seen_ && time > last_ && time - last_ > 0x80000000u && high_ > 0)
            return (high_ - (uint64_t(1) << 32)) | time; // a late event from before the wrap
        seen_ = true;
        last_ = time;
        return high_ | time;
    }

private:
    bool seen_ = false;
    uint32_t last_ = 0;
    uint64_t high_ = 0;
};

} // namespace platform
