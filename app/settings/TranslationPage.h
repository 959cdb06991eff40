#pragma once

#include "base/Observable.h"
#include "kit/settings_ui/SettingsPage.h"

#include <vector>

namespace orvane {
class MenuPicker;
}

namespace lexora {

class SettingsStore;
template <class T> class StoredSetting;

// The Translation section: the main and the second language, chosen independently.
class TranslationPage : public orvane::SettingsPage {
public:
    explicit TranslationPage(SettingsStore& settings, QWidget* parent = nullptr);

    // The picker of one language setting; an id not among the offered languages is its own title.
    static orvane::MenuPicker* languagePicker(StoredSetting<std::string>& language);

private:
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
