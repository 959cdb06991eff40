#pragma once

#include "kit/settings_ui/SettingsPage.h"
#include "kit/system/SystemPermission.h"

namespace orvane {
class PermissionsMonitor;
class SettingsCard;
} // namespace orvane

namespace lexora {

// The Permissions section: one row per watched permission with its live status and its button.
class PermissionsPage : public orvane::SettingsPage {
public:
    explicit PermissionsPage(orvane::PermissionsMonitor& monitor, QWidget* parent = nullptr);

    // The card of rows, also the first-run window's permissions step.
    static orvane::SettingsCard* card(orvane::PermissionsMonitor& monitor);
    // Why the program needs a permission; empty for one it does not explain.
    static QString explanation(orvane::SystemPermission permission);
};

} // namespace lexora
