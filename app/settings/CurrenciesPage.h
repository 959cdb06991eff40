#pragma once

#include "base/Observable.h"
#include "kit/settings_ui/SettingsPage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;

namespace orvane {
class PillButton;
}

namespace lexora {

class PageSlot;
class SettingsStore;

// The Currencies section: the codes the panel converts to, as removable chips, and a field that
// adds a three-letter code.
class CurrenciesPage : public orvane::SettingsPage {
public:
    explicit CurrenciesPage(SettingsStore& settings, QWidget* parent = nullptr);

    // The code a draft stands for: spaces and tabs trimmed, upper-cased by the Unicode rules
    // alone (never the user's locale, which would turn "i" into "İ"); nullopt unless it is three
    // letters of any script and not yet in `codes`.
    static std::optional<std::string> validCode(
        std::string_view draft, const std::vector<std::string>& codes);

    bool isValid() const;
    void add();

private:
    QWidget* chips();
    void refreshButton();

    SettingsStore& settings_;
    PageSlot* chips_;
    QLineEdit* draft_;
    orvane::PillButton* addButton_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
