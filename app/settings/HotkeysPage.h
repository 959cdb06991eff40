#pragma once

#include "app/settings/HotkeyTools.h"
#include "base/Observable.h"
#include "kit/settings_ui/SettingsPage.h"

#include <QPointer>
#include <QSize>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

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
    // A row's hotkey field waiting to be made, and the place it holds meanwhile.
    struct PendingField {
        QPointer<QWidget> place;
        HotkeyTarget target;
    };

    QWidget* cards();
    QWidget* fixedRow(const FixedRow& row);
    QWidget* actionRow(const AIAction& action);
    QWidget* hotkeyField(const HotkeyTarget& target);
    void makePendingFields();

    ActionsStore& actions_;
    HotkeyTools hotkeys_;
    std::string query_;
    std::optional<Category> category_;
    orvane::SearchField* search_;
    PageSlot* cards_;
    // The rows a screen can show get their fields at once; the others soon after, a few at a time.
    int eagerFields_ = 0;
    std::optional<QSize> emptyFieldSize_;
    std::vector<PendingField> pending_;
    size_t nextPending_ = 0;
    QTimer* pendingTimer_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
