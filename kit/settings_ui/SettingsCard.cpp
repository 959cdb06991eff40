/*
 * Builds a card as one vertical stack: a title line when asked for, the rows, then the footer.
 * Both constructors store their rows widget under its own type and hand it to the same build step,
 * so the other row pointer stays null and addRow() needs a card made by the first constructor.
 */
#include "kit/settings_ui/SettingsCard.h"

#include "kit/settings_ui/LazyRows.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

SettingsCard::SettingsCard(
    std::optional<QString> title, std::optional<QString> footer, QWidget* accessory, QWidget* parent)
    : QWidget(parent)
    , rows_(new DividedRows)
{
    build(title, footer, accessory, rows_);
}

SettingsCard::SettingsCard(
    LazyRows* rows, std::optional<QString> title, std::optional<QString> footer, QWidget* parent)
    : QWidget(parent)
    , lazyRows_(rows)
{
    build(title, footer, nullptr, rows);
}

void SettingsCard::build(const std::optional<QString>& title, const std::optional<QString>& footer,
    QWidget* accessory, QWidget* rows)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kCardSpacing);
    if (title || accessory) {
        titleLine_ = new QWidget(this);
        auto* line = new QHBoxLayout(titleLine_);
        line->setContentsMargins(kCardLinePadding, 0, kCardLinePadding, 0);
        if (title) {
            titleLabel_ = label(*title, kCardTitleFont, QFont::DemiBold, "title");
            line->addWidget(titleLabel_);
        }
        // The stretch takes the free width, which puts the accessory at the trailing end with or
        // without a title.
        line->addStretch(1);
        if (accessory)
            line->addWidget(accessory);
        stack->addWidget(titleLine_);
    }
    // The layout makes the card the parent of the rows, which the first constructor made without
    // one.
    stack->addWidget(rows);
    if (footer) {
        footerLabel_ = label(*footer, kCardFooterFont, QFont::Normal, "secondary");
        footerLabel_->setWordWrap(true);
        footerLabel_->setContentsMargins(kCardLinePadding, 0, kCardLinePadding, 0);
        stack->addWidget(footerLabel_);
    }
}

} // namespace orvane
