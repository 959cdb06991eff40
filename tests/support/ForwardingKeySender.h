#pragma once

#include "platform/keys/KeySender.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace test {

// Hands every call on to another key sender: the base of the tests' and benchmarks' senders that
// watch the switcher's presses.
class ForwardingKeySender : public platform::KeySender {
public:
    explicit ForwardingKeySender(platform::KeySender& inner)
        : inner_(inner)
    {
    }
    void press(int64_t keyCode, uint32_t modifiers, platform::EventMark mark) override
    {
        inner_.press(keyCode, modifiers, mark);
    }
    void lockGroup(uint32_t group) override { inner_.lockGroup(group); }
    std::vector<int64_t> liftModifiers(platform::EventMark mark) override { return inner_.liftModifiers(mark); }
    void restoreModifiers(const std::vector<int64_t>& lifted, platform::EventMark mark) override
    {
        inner_.restoreModifiers(lifted, mark);
    }
    void sync() override { inner_.sync(); }
    bool pinFocus(std::optional<uint64_t> window) override { return inner_.pinFocus(window); }
    void unpinFocus() override { inner_.unpinFocus(); }
    std::optional<uint64_t> pinnedFocus() const override { return inner_.pinnedFocus(); }

private:
    platform::KeySender& inner_;
};

} // namespace test
