/*
 * Puts a small switch into a settings row and leaves the on/off state in the switch alone, which
 * isOn reads and setOn writes.
 */
#include "kit/settings_ui/ToggleRow.h"

#include <QSignalBlocker>

namespace orvane {

namespace {

SettingsSwitch* makeSwitch(const QString& title)
{
    auto* toggle = new SettingsSwitch(SettingsSwitch::Size::small);
    // The row's title names the switch for accessibility.
    toggle->setAccessibleName(title);
    return toggle;
}

} // namespace

ToggleRow::ToggleRow(const QString& title, std::optional<QString> subtitle, bool isOn,
    std::function<void(bool)> toggled, QWidget* parent)
    : SettingRow(title, std::move(subtitle), std::nullopt, makeSwitch(title), parent)
    , switch_(static_cast<SettingsSwitch*>(control()))
{
    // Set before the signal is connected, so the initial value is not reported to the caller.
    switch_->setChecked(isOn);
    QObject::connect(switch_, &QAbstractButton::toggled, switch_, [toggled = std::move(toggled)](bool on) {
        if (toggled)
            toggled(on);
    });
}

void ToggleRow::setOn(bool on)
{
    QSignalBlocker block(switch_);
    switch_->setChecked(on);
    // A slot that repaints on a signal would not run while the blocker lives, so the repaint is
    // requested directly.
    switch_->update();
}

bool ToggleRow::isOn() const { return switch_->isChecked(); }

} // namespace orvane
