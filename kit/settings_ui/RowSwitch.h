#pragma once

#include "kit/settings_ui/SettingsSwitch.h"

namespace orvane {

// The mini on/off switch inside list rows; callers add their own tooltip.
class RowSwitch : public SettingsSwitch {
public:
    explicit RowSwitch(bool isOn, QWidget* parent = nullptr)
        : SettingsSwitch(Size::mini, parent)
    {
        setChecked(isOn);
    }
};

} // namespace orvane
