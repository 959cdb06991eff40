#pragma once

#include "app/settings/HotkeyTools.h"
#include "base/Observable.h"
#include "kit/settings_ui/SettingsPage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {
class SearchField;
}

namespace lexora {

class ActionsStore;
struct AIAction;
class PageSlot;

// The Hotkeys section: every target a hotkey can trigger, each with its hotkey field, narrowed by
// a title search and a category. An action row also switches its action on and off.
class HotkeysPage : public orvane::SettingsPage {
public:
    enum class Category { lexora, ai, layout };

    struct FixedRow {
        const char* title;
        const char* symbol;
        HotkeyTarget target;
    };

    static constexpr const char* kSwitchHelp
        = "Выключенное действие не показывается в панели и не срабатывает по клавише";

    HotkeysPage(ActionsStore& actions, const HotkeyTools& hotkeys, QWidget* parent = nullptr);

    static const std::vector<FixedRow>& general();
    static const std::vector<FixedRow>& layout();
    static QString categoryTitle(std::optional<Category> category);
    // Whether a row titled `title` passes the search: spaces and tabs around the query do not
    // count, case does, accents do.
    static bool matches(std::string_view title, std::string_view query);
    // Whether a category's card shows, given the chosen category and its filtered rows.
    static bool show(Category card, std::optional<Category> chosen, bool isEmpty);

    void setQuery(const std::string& query);
    void setCategory(std::optional<Category> category);

private:
    QWidget* cards();
    QWidget* fixedRow(const FixedRow& row);
    QWidget* actionRow(const AIAction& action);

    ActionsStore& actions_;
    HotkeyTools hotkeys_;
    std::string query_;
    std::optional<Category> category_;
    orvane::SearchField* search_;
    PageSlot* cards_;
    // What the actions card shows, kept for the rows made as they come into view.
    std::vector<AIAction> shownActions_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
