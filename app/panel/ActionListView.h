#pragma once

#include "app/panel/ActionsMenuView.h"
#include "core/panel/Calculation.h"
#include "core/panel/PanelItem.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListView;

namespace lexora {

class CalculatorResult;
class PanelFooterBar;
class PanelListModel;
class PanelSearchField;
class SelectionPreview;

// The panel's first screen: the search line, the calculator line or the selection preview, the
// rows under their section titles, a notice, the footer, and the actions menu over the corner.
// It keeps nothing of its own: the owner sets what the model holds and hears what the user does.
class ActionListView : public QWidget {
public:
    struct Actions {
        std::function<void(const std::string&)> query;
        std::function<void(int64_t)> activate;
        std::function<void(const PanelItemID&)> togglePin;
        std::function<void(int64_t)> runMenuEntry;
        std::function<void()> toggleMenu;
        std::function<void()> openSettings;
    };

    explicit ActionListView(Actions actions, QWidget* parent = nullptr);

    void setQuery(const std::string& query);
    void setFocusToken(int64_t token);
    // The captured selection and application.
    void setContext(const std::string& text, const std::string& appName);
    void setCalculation(const std::optional<Calculation>& calculation);
    void setRows(std::vector<PanelItem> rows, bool isSearching, const std::vector<PanelItemID>& pinned);
    // Scrolls to the selected row when the selection moved.
    void setSelection(int64_t selection);
    void scrollToTop();
    void setNotice(const std::optional<std::string>& notice);
    void setMenu(const std::optional<ActionsMenuView::Menu>& menu);

    static QString placeholder(const std::string& selection);

    PanelSearchField* searchField() const { return search_; }
    QListView* list() const { return list_; }
    PanelListModel* rows() const { return rows_; }
    ActionsMenuView* menu() const { return menu_; }
    PanelFooterBar* footer() const { return footer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePreview();
    void showContextMenu(const QPoint& at);

    Actions actions_;
    PanelSearchField* search_;
    CalculatorResult* calculator_;
    SelectionPreview* preview_;
    QListView* list_;
    PanelListModel* rows_;
    QWidget* emptyTop_;
    QLabel* empty_;
    QWidget* emptyBottom_;
    QWidget* notice_;
    QLabel* noticeText_;
    PanelFooterBar* footer_;
    ActionsMenuView* menu_;
    std::string contextText_;
    std::string appName_;
    std::optional<Calculation> calculation_;
};

} // namespace lexora
