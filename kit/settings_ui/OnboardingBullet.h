#pragma once

#include <QColor>
#include <QWidget>
#include <string>

class QLabel;

namespace orvane {

class IconTile;

// One line of a first-run page: an icon tile and a wrapping text, padded like a settings row.
class OnboardingBullet : public QWidget {
public:
    OnboardingBullet(std::string symbol, QColor tint, const QString& text, QWidget* parent = nullptr);

    IconTile* tile() const { return tile_; }
    QLabel* textLabel() const { return text_; }

private:
    IconTile* tile_;
    QLabel* text_;
};

} // namespace orvane
