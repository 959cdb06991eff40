#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QToolButton;

namespace lexora {

// The bar that ends every screen of the panel: what the screen is doing on the left (a drag
// handle of the panel), its commands on the right, then the settings gear.
class PanelFooterBar : public QWidget {
public:
    static constexpr int kHeight = 34;

    explicit PanelFooterBar(std::function<void()> openSettings, QWidget* parent = nullptr);

    // The screens fill these and may empty them to rebuild.
    QHBoxLayout* leading() const { return leading_; }
    QHBoxLayout* trailing() const { return trailing_; }
    QWidget* leadingArea() const { return leadingArea_; }
    QToolButton* settingsButton() const { return settings_; }
    static void clear(QLayout* layout);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* leadingArea_;
    QHBoxLayout* leading_;
    QHBoxLayout* trailing_;
    QToolButton* settings_;
};

} // namespace lexora
