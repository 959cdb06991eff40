#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <optional>

namespace orvane {

// The small hint line under a row title: 11 pixels, wrapped over as many lines as it needs.
class RowHint final : public QLabel {
public:
    // `role` is the style sheet's colour role: "secondary" or "warning".
    RowHint(const QString& text, const char* role, QWidget* parent = nullptr);
};

// The standard labelled row: title, optional subtitle and warning under it, the control at the
// trailing end; padded 10/14, at least 44 high, the control centred vertically. The texts wrap.
class SettingRow : public QWidget {
public:
    SettingRow(const QString& title, std::optional<QString> subtitle = std::nullopt,
        std::optional<QString> warning = std::nullopt, QWidget* control = nullptr, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    RowHint* subtitleLabel() const { return subtitle_; }
    RowHint* warningLabel() const { return warning_; }
    QWidget* control() const { return control_; }

private:
    QLabel* title_;
    RowHint* subtitle_ = nullptr;
    RowHint* warning_ = nullptr;
    QWidget* control_;
};

} // namespace orvane
