#pragma once

#include <QAbstractButton>
#include <optional>
#include <string>

namespace orvane {

// A small capsule toggle with an optional symbol: accent-tinted when on. A click only calls the
// caller (the `clicked` signal); the caller sets `on` from its own state.
class Chip : public QAbstractButton {
public:
    Chip(const QString& title, std::optional<std::string> symbol, bool on, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return on_; }
    const std::optional<std::string>& symbol() const { return symbol_; }

    QColor foregroundColor() const;
    QColor fillColor() const;
    QColor borderColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<std::string> symbol_;
    bool on_;
};

} // namespace orvane
