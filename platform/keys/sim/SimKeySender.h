/*
 * Key presses, group locks and modifier changes each go to a list of their own in call order, so
 * the order between a press and a modifier change is not kept.
 */
#pragma once

#include "platform/keys/KeySender.h"

#include <algorithm>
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
    std::vector<int64_t> liftModifiers(EventMark mark) override
    {
        // `held` is left as it is, so a second lift records the same releases again.
        for (int64_t key : held)
            modifierKeys.push_back({key, false, mark});
        return held;
    }
    void restoreModifiers(const std::vector<int64_t>& lifted, EventMark mark) override
    {
        // A key gone from `held` since the lift is not pressed again: lifting 50 and 62, then
        // dropping 62 from `held`, records only 50 going down.
        for (int64_t key : lifted)
            if (std::find(held.begin(), held.end(), key) != held.end())
                modifierKeys.push_back({key, true, mark});
    }

    struct ModifierKey {
        int64_t position;
        bool down;
        EventMark mark;
        bool operator==(const ModifierKey&) const = default;
    };
    std::vector<Press> presses;
    std::vector<uint32_t> groups;
    // The modifier keys the user holds, as positions; the test changes them.
    std::vector<int64_t> held;
    std::vector<ModifierKey> modifierKeys;
};

} // namespace platform::sim
