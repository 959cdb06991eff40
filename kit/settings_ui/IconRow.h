#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QHBoxLayout;

namespace orvane {

// A list row: a tinted symbol, the title (secondary when dimmed) with an optional hint under it,
// and trailing controls. With `onTap` a click anywhere on the label, the free room before the
// controls included, runs it; the controls keep their own behaviour.
class IconRow : public QWidget {
public:
    IconRow(const QString& title, std::string symbol, QColor tint, bool dimmed,
        std::optional<QString> subtitle = std::nullopt, std::function<void()> onTap = {},
        QWidget* parent = nullptr);

    // Appends a control at the trailing end.
    void addTrailing(QWidget* control);
    QWidget* label() const { return label_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    bool isTappable() const { return bool(onTap_); }

private:
    QWidget* label_;
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
    QHBoxLayout* trailing_;
    std::function<void()> onTap_;
};

} // namespace orvane
