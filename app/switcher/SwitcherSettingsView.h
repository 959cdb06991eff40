#pragma once

#include "base/Observable.h"
#include "core/hotkeys/HotkeyTarget.h"
#include "core/layout/KeyLayout.h"
#include "core/layout/LayoutRules.h"
#include "core/layout/SwitcherSettings.h"
#include "kit/settings_ui/SettingsPage.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ApplicationList;
}

namespace orvane {
class PageTabs;
class SettingsCard;
}

namespace lexora {

class AppRulesSection;
class InputSources;
class SwitcherModule;
class WordListsSection;

// The layout switcher's settings page: the switch and its status, and while the switcher is on,
// four tabs of cards over the module's settings and rules. Keeps nothing but the selected tab;
// every change goes straight into the module, and the page follows the module's state.
class SwitcherSettingsView : public orvane::SettingsPage {
public:
    enum class Tab { main, auto_, apps, words };
    // What automatic mode does, as the mode menu shows it; stored as two settings fields.
    enum class AutoModeChoice { correct, warn, off };
    using HotkeyFieldFactory = std::function<QWidget*(const HotkeyTarget&)>;

    // `sources` may be null (no layouts known).
    SwitcherSettingsView(SwitcherModule& module, InputSources* sources, HotkeyFieldFactory hotkeyField,
        platform::ApplicationList& applications, QWidget* parent = nullptr);
    ~SwitcherSettingsView() override;

    Tab tab() const { return tab_; }
    void setTab(Tab tab);
    // Shows the tab that holds the search entry titled `title`, then its place.
    void reveal(const QString& title) override;

    static AutoModeChoice autoMode(const SwitcherSettings& settings);
    // The settings values one choice goes through, in order: each is a separate assignment.
    static std::vector<SwitcherSettings> autoModeSteps(SwitcherSettings settings, AutoModeChoice choice);
    // The title of a layout menu's item: the layout's name, else the automatic choice's.
    static std::string layoutTitle(const std::optional<std::string>& id,
        const std::optional<std::string>& automatic, const std::vector<KeyLayout>& options);

    // Null while the switcher is off.
    QWidget* tabBar() const { return tabBar_; }
    // The cards shown now, top to bottom.
    std::vector<orvane::SettingsCard*> cards() const;
    AppRulesSection* appRules() const { return appRules_; }
    WordListsSection* wordLists() const { return wordLists_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Shown;

    void update();
    void rebuild();
    template <class T> std::function<void(T)> inPlace(T SwitcherSettings::*member);
    bool isPaused() const;
    std::vector<KeyLayout> layouts() const;

    orvane::SettingsCard* statusSection();
    orvane::SettingsCard* manualSection();
    orvane::SettingsCard* tuningSection();
    orvane::SettingsCard* autoSection();
    orvane::SettingsCard* layoutsSection(
        const std::vector<KeyLayout>& layouts, const std::vector<KeyLayout>& pair);
    orvane::SettingsCard* afterSection();
    QWidget* layoutPicker(std::optional<std::string> SwitcherSettings::*field,
        const std::optional<std::string>& automatic, std::vector<KeyLayout> options);

    SwitcherModule& module_;
    InputSources* sources_;
    HotkeyFieldFactory hotkeyField_;
    Tab tab_ = Tab::main;
    QWidget* tabBar_ = nullptr;
    orvane::PageTabs* tabs_ = nullptr;
    QWidget* cards_;
    AppRulesSection* appRules_;
    WordListsSection* wordLists_;
    std::unique_ptr<Shown> shown_;
    LayoutRules shownRules_;
    base::Subscription moduleChanges_;
    base::Subscription layoutChanges_;
};

} // namespace lexora
