#include "platform/events/DeviceGrabs.h"

#include <gtest/gtest.h>

using platform::DeviceGrabs;

namespace {

constexpr int kPointerDevice = 2;
constexpr int kKeyboardDevice = 7;
constexpr int kOtherKeyboardDevice = 8;

} // namespace

// A hold grabs the pointer (request 121), then the keyboard (122), and lets them go in the same
// order (130, 131): each device's events belong to the grab between its own two requests.
TEST(DeviceGrabs, EachDeviceIsKeptFromItsOwnGrabToItsOwnUngrab)
{
    DeviceGrabs grabs;
    grabs.grabbed(kPointerDevice, 121);
    grabs.grabbed(kKeyboardDevice, 122);
    EXPECT_EQ(grabs.devices(), (std::vector<int>{kPointerDevice, kKeyboardDevice}));
    grabs.ungrabbed(kPointerDevice, 130);
    grabs.ungrabbed(kKeyboardDevice, 131);
    EXPECT_TRUE(grabs.devices().empty());
    const struct {
        int device;
        unsigned long serial;
        bool kept;
    } cases[] = {
        {kKeyboardDevice, 120, false},
        // Typed after the pointer's grab, before the keyboard's: the application had the key.
        {kKeyboardDevice, 121, false},
        {kKeyboardDevice, 122, true},
        // The pointer let go, the keyboard not yet.
        {kKeyboardDevice, 130, true},
        {kKeyboardDevice, 131, false},
        {kPointerDevice, 121, true},
        {kPointerDevice, 130, false},
        // A keyboard whose grab failed.
        {kOtherKeyboardDevice, 125, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grabs.kept(c.device, c.serial), c.kept) << c.device << " at " << c.serial;
}

// Events of an earlier hold may still be queued when the next one begins.
TEST(DeviceGrabs, AnEarlierHoldStillCountsForItsOwnEvents)
{
    DeviceGrabs grabs;
    grabs.grabbed(kKeyboardDevice, 10);
    grabs.ungrabbed(kKeyboardDevice, 20);
    grabs.grabbed(kKeyboardDevice, 30);
    EXPECT_TRUE(grabs.kept(kKeyboardDevice, 15));
    EXPECT_FALSE(grabs.kept(kKeyboardDevice, 25));
    EXPECT_TRUE(grabs.kept(kKeyboardDevice, 35));
    EXPECT_EQ(grabs.devices(), std::vector<int>{kKeyboardDevice});
}
