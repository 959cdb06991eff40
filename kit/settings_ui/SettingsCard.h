#pragma once

#include "kit/settings_ui/DividedRows.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace orvane {

// A titled group of rows: the title line (when there is a title, even an empty one, or an
// accessory), the rows on the rounded card fill, and the footer text.
class SettingsCard : public QWidget {
public:
    explicit SettingsCard(std::optional<QString> title = std::nullopt,
        std::optional<QString> footer = std::nullopt, QWidget* accessory = nullptr,
        QWidget* parent = nullptr);

    void addRow(QWidget* row) { rows_->addRow(row); }
    DividedRows* rows() const { return rows_; }
    // Null when absent.
    QWidget* titleLine() const { return titleLine_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* footerLabel() const { return footerLabel_; }

private:
    QWidget* titleLine_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    DividedRows* rows_;
    QLabel* footerLabel_ = nullptr;
};

} // namespace orvane
