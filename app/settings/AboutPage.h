#pragma once

#include "kit/settings_ui/SettingsPage.h"

namespace orvane {
class Updates;
}

namespace lexora {

// The About section: the program's icon, name and version, its change history, and the updater's
// automatic checks and check button.
class AboutPage : public orvane::SettingsPage {
public:
    static constexpr const char* kDescription
        = "Работа с текстом в любом приложении: ИИ, сниппеты, эмодзи, раскладка.";

    explicit AboutPage(orvane::Updates& updates, QWidget* parent = nullptr);
};

} // namespace lexora
