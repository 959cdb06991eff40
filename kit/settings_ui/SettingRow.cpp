/*
 * Builds a settings row: title and optional hints stacked on one side, an optional control on the
 * other.
 */
#include "kit/settings_ui/SettingRow.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

RowHint::RowHint(const QString& text, const char* role, QWidget* parent)
    : QLabel(text, parent)
{
    setFont(SettingsStyle::font(kHintFont));
    // Without this QLabel guesses the format, and a text with tags in it could be shown as rich
    // text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setRole(this, role);
}

SettingRow::SettingRow(const QString& title, std::optional<QString> subtitle, std::optional<QString> warning,
    QWidget* control, QWidget* parent)
    : QWidget(parent)
    , title_(label(title, kRowTitleFont, QFont::Normal, "title"))
    , control_(control)
{
    setMinimumHeight(kRowMinHeight);
    // A long title takes more lines rather than push the control past the page's edge.
    title_->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadding);
    row->setSpacing(kRowSpacing);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kRowTextSpacing);
    texts->addWidget(title_);
    // Tests for presence, not content: an empty string still makes a hint.
    if (subtitle) {
        subtitle_ = new RowHint(*subtitle, "secondary");
        texts->addWidget(subtitle_);
    }
    if (warning) {
        warning_ = new RowHint(*warning, "warning");
        texts->addWidget(warning_);
    }
    // The stretch gives the texts all spare width, which keeps the control at the row's far edge.
    row->addLayout(texts, 1);
    row->addSpacing(kRowSpacerMin);
    // Adding the control to the layout makes the row its parent, and so its owner.
    if (control_)
        row->addWidget(control_, 0, Qt::AlignVCenter);
}

} // namespace orvane
