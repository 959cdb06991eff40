#pragma once

#include "app/settings/Binding.h"
#include "core/layout/LayoutRules.h"
#include "kit/settings_ui/SettingsCard.h"
#include "platform/windows/ApplicationList.h"
#include "platform/workspace/Workspace.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace lexora {

// The switcher's per-application rules: one row per rule with its mode, its way of replacing
// and a remove button; adding a running application or a chosen desktop entry; the built-in
// list back. Every change assigns the whole rules value through the binding.
class AppRulesSection : public orvane::SettingsCard {
public:
    // Asks the user for a desktop entry; nullopt when cancelled.
    using ChooseFile = std::function<std::optional<std::filesystem::path>(QWidget* parent)>;

    // Without `chooseFile`, a file dialog over the XDG applications folders.
    AppRulesSection(Binding<LayoutRules> rules, platform::ApplicationList& applications,
        ChooseFile chooseFile = {}, QWidget* parent = nullptr);

    // Shows the rules as they are now.
    void refresh();
    // The running applications that may get a rule, by name.
    std::vector<platform::DesktopApp> runningApps() const;
    // Asks for a desktop entry and sets a rule for it.
    void pickApp();
    void restoreDefaults();

    // Applications with an id, other than Lexora's own (`ownIDs`) and those with a rule, sorted by
    // name ignoring case; equal names keep the order they were listed in.
    static std::vector<platform::DesktopApp> eligible(
        const std::vector<platform::RunningApplication>& running, const LayoutRules& rules,
        const std::set<std::string>& ownIDs);

    QWidget* ruleRows() const { return rows_; }
    QToolButton* addRunningButton() const { return addRunning_; }
    // The add button's menu, filled with the running applications of this moment.
    QMenu* runningAppsMenu();

private:
    QWidget* ruleRow(const AppRule& rule);
    Binding<AppRule> binding(const AppRule& rule);
    void addRule(const platform::DesktopApp& app);
    void assign(LayoutRules rules);

    Binding<LayoutRules> rules_;
    platform::ApplicationList& applications_;
    ChooseFile chooseFile_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QToolButton* addRunning_;
    QMenu* menu_;
};

} // namespace lexora
