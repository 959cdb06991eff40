#pragma once

#include <string>

namespace orvane {

// Start at login through the desktop's autostart list. Main thread.
namespace LaunchAtLogin {

bool isEnabled();
// Never true with XDG autostart; kept for the settings page's switch.
bool needsApproval();
// Registers or unregisters when `enabled` differs from `isEnabled()`; a failure is logged as a
// warning. Returns `isEnabled()` read afterwards.
bool setEnabled(bool enabled);
// The first time the flag under `key` is seen unset: sets it and, when `enabled` is true,
// switches start at login on. Returns `isEnabled()`.
bool applyDefaultOnce(bool enabled, const std::string& key);
// There is no desktop-wide settings page for autostart entries to open: logs only.
void openSystemSettings();

} // namespace LaunchAtLogin
} // namespace orvane
