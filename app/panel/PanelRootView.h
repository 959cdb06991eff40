#pragma once

#include "app/panel/PanelDragHandle.h"
#include "base/Observable.h"
#include "core/panel/PanelItem.h"

#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QStackedLayout;

namespace lexora {

class ActionListView;
class EmojiGridView;
class PanelEngine;
class ResultView;

// The whole content of the panel's window: the card (520 × 460, corner 14, an outline, an almost
// opaque fill since X11 windows have no blur behind them) with the shadow painted in the 50-pixel
// band around it, and the screen the model names inside the card. A screen replaces the last at
// once, without a transition.
class PanelRootView : public QWidget {
public:
    enum class Screen { list, result, emoji };

    explicit PanelRootView(QWidget* parent = nullptr);
    // The panel's views over the model: each change of the model is shown at once, and what the
    // user does goes to the model's operations.
    explicit PanelRootView(PanelEngine& model, QWidget* parent = nullptr);

    // The three screens, owned from then on. (Over a model, the list is built at once and the
    // other two when first shown.)
    void setScreens(QWidget* list, QWidget* result, QWidget* emoji);
    void showScreen(Screen screen);
    // Makes the handles the views marked drag the panel, in the screens built later too.
    void setDragAction(const PanelDragAction& action);
    Screen screen() const { return screen_; }
    QWidget* card() const { return card_; }
    QWidget* current() const;
    ActionListView* listScreen() const { return list_; }
    // Null until first shown.
    ResultView* resultScreen() const { return result_; }
    EmojiGridView* emojiScreen() const { return emoji_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void build(Screen screen);
    void addScreen(Screen screen, QWidget* widget);

    QWidget* card_;
    QStackedLayout* screens_;
    std::array<QWidget*, 3> screenWidgets_{};
    std::optional<PanelDragAction> dragAction_;
    Screen screen_ = Screen::list;
    PanelEngine* model_ = nullptr;
    ActionListView* list_ = nullptr;
    ResultView* result_ = nullptr;
    EmojiGridView* emoji_ = nullptr;
    base::Subscription modelRule_;
    // How the list shows its rows (which it holds), so that a change of the selection alone does
    // not rebuild them.
    bool shownSearching_ = false;
    std::vector<PanelItemID> shownPins_;
    // The list starts at its top for each opening and each new search.
    std::optional<std::pair<int64_t, std::string>> shownSearch_;
};

} // namespace lexora
