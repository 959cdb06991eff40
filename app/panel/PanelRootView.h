#pragma once

#include <QWidget>

class QStackedLayout;

namespace lexora {

// The whole content of the panel's window: the card (520 × 460, corner 14, an outline, an almost
// opaque fill since X11 windows have no blur behind them) with the shadow painted in the 50-pixel
// band around it, and the screen the model names inside the card. A screen replaces the last at
// once, without a transition.
class PanelRootView : public QWidget {
public:
    enum class Screen { list, result, emoji };

    explicit PanelRootView(QWidget* parent = nullptr);

    // The three screens, owned from then on.
    void setScreens(QWidget* list, QWidget* result, QWidget* emoji);
    void showScreen(Screen screen);
    Screen screen() const { return screen_; }
    QWidget* card() const { return card_; }
    QWidget* current() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* card_;
    QStackedLayout* screens_;
    Screen screen_ = Screen::list;
};

} // namespace lexora
