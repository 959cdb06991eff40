#pragma once

#include "kit/settings_ui/DividedRows.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace orvane {

class LazyRows;

// A titled group of rows: the title line (when there is a title, even an empty one, or an
// accessory), the rows on the rounded card fill, and the footer text.
class SettingsCard : public QWidget {
public:
    explicit SettingsCard(std::optional<QString> title = std::nullopt,
        std::optional<QString> footer = std::nullopt, QWidget* accessory = nullptr,
        QWidget* parent = nullptr);
    // A card whose rows are made only near the view, for lists that grow with the user's data.
    SettingsCard(LazyRows* rows, std::optional<QString> title, std::optional<QString> footer,
        QWidget* parent = nullptr);

    void addRow(QWidget* row) { rows_->addRow(row); }
    // Null in a card of lazy rows.
    DividedRows* rows() const { return rows_; }
    LazyRows* lazyRows() const { return lazyRows_; }
    // Null when absent.
    QWidget* titleLine() const { return titleLine_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* footerLabel() const { return footerLabel_; }

private:
    void build(const std::optional<QString>& title, const std::optional<QString>& footer, QWidget* accessory,
        QWidget* rows);

    QWidget* titleLine_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    DividedRows* rows_ = nullptr;
    LazyRows* lazyRows_ = nullptr;
    QLabel* footerLabel_ = nullptr;
};

} // namespace orvane
