#pragma once

#include "app/settings/SettingsSection.h"
#include "base/Observable.h"
#include "kit/settings_ui/SettingsNavigation.h"

#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace lexora {

class AppModel;

// The foot of the settings sidebar: the storage error (dismissable) and, while a permission is
// missing, a warning that leads to the permissions section. Each shows and hides itself as the
// state changes.
class SidebarWarnings : public QWidget {
public:
    SidebarWarnings(
        AppModel& app, orvane::SettingsNavigation<SettingsSection>& navigation, QWidget* parent = nullptr);

    // One warning: its text is a button that runs `action` (disabled without one), and with
    // `dismiss` a close button.
    static QWidget* warning(
        const QString& text, std::function<void()> action, std::function<void()> dismiss = {});

    // The warnings shown now, top to bottom.
    std::vector<QWidget*> warnings() const;

private:
    void rebuild();

    AppModel& app_;
    orvane::SettingsNavigation<SettingsSection>& navigation_;
    QVBoxLayout* layout_;
    std::optional<bool> allGranted_;
    std::optional<std::optional<std::string>> error_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
