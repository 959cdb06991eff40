#pragma once

#include "platform/keys/KeySender.h"

#include <vector>

namespace platform::sim {

// Records what would have been sent.
class SimKeySender final : public KeySender {
public:
    struct Press {
        int64_t keyCode;
        uint32_t modifiers;
        EventMark mark;
        bool operator==(const Press&) const = default;
    };
    void press(int64_t keyCode, uint32_t modifiers, EventMark mark) override
    {
        presses.push_back({keyCode, modifiers, mark});
    }
    void lockGroup(uint32_t group) override { groups.push_back(group); }

    std::vector<Press> presses;
    std::vector<uint32_t> groups;
};

} // namespace platform::sim
