#pragma once

#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsSwitch.h"

#include <functional>

namespace orvane {

// A row whose control is a small switch; the switch reports each flip through `toggled` and is
// set from the caller's value with `setOn`, which reports nothing.
class ToggleRow : public SettingRow {
public:
    ToggleRow(const QString& title, std::optional<QString> subtitle, bool isOn,
        std::function<void(bool)> toggled, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const;
    SettingsSwitch* toggle() const { return switch_; }

private:
    SettingsSwitch* switch_;
};

} // namespace orvane
