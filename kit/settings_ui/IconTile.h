#pragma once

#include <QColor>
#include <QWidget>
#include <string>

class QPainter;

namespace orvane {

// A square tile with a gradient of its colour and a white symbol: sidebar rows, search result
// headers, onboarding steps. Corner 0.27 and symbol 0.52 of the side.
class IconTile : public QWidget {
public:
    IconTile(std::string symbol, QColor color, int size, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    QColor color() const { return color_; }
    void setColor(QColor color);
    int side() const { return size_; }
    double cornerRadius() const { return size_ * corner_; }
    double symbolSize() const { return size_ * symbolPart_; }

    // The tile of `symbol` in `color` drawn into `rect`.
    static void paint(QPainter& painter, const QRectF& rect, const std::string& symbol, const QColor& color,
        double corner, double symbolPart);

protected:
    IconTile(std::string symbol, QColor color, int size, double corner, double symbolPart, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor color_;
    int size_;
    double corner_;
    double symbolPart_;
};

} // namespace orvane
