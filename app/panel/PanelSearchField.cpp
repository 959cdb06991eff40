/*
 * Puts a magnifying glass and a frameless line edit in one row and links them to an owner. What
 * the user types goes out through onChange, while text written by setText does not, so an owner
 * may answer an edit by writing its state back without starting a loop. The edit takes the focus
 * when the widget is shown and when the focus token changes.
 */
#include "app/panel/PanelSearchField.h"

#include "app/panel/PanelLineEdit.h"
#include "app/panel/PanelStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace lexora {

PanelSearchField::PanelSearchField(const QString& placeholder, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("panelSearch");
    PanelStyle::makeDragHandle(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(8);
    QLabel* glass = PanelStyle::symbol(
        "magnifyingglass", kFont, PanelStyle::tone(palette(), PanelStyle::Tone::secondary), this);
    // The glass is marked as well as the field around it; the edit is not, which leaves mouse
    // drags there to text selection.
    PanelStyle::makeDragHandle(glass);
    row->addWidget(glass);

    edit_ = new PanelLineEdit(this);
    edit_->setObjectName("panelSearchEdit");
    edit_->setFrame(false);
    edit_->setFont(PanelStyle::font(kFont));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, PanelStyle::tone(palette, PanelStyle::Tone::tertiary));
    edit_->setPalette(palette);
    edit_->setStyleSheet("QLineEdit { background: transparent; border: none; }");
    edit_->setPlaceholderText(placeholder);
    // onChange is looked up at each edit, so it may be set or replaced after construction, or left
    // empty.
    QObject::connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (onChange)
            onChange(text);
    });
    row->addWidget(edit_, 1);
}

QString PanelSearchField::text() const { return edit_->text(); }

void PanelSearchField::setText(const QString& text)
{
    // Writing equal text again would still move the cursor to the end, which would disturb someone
    // editing in the middle.
    if (edit_->text() == text)
        return;
    QSignalBlocker block(edit_);
    edit_->setText(text);
}

void PanelSearchField::setPlaceholder(const QString& placeholder)
{
    if (edit_->placeholderText() != placeholder)
        edit_->setPlaceholderText(placeholder);
}

void PanelSearchField::setFocusToken(int64_t token)
{
    // The token's value has no meaning beyond being different from the last one; repeating it
    // leaves the focus where it is.
    if (token == focusToken_)
        return;
    focusToken_ = token;
    edit_->setFocus(Qt::OtherFocusReason);
}

void PanelSearchField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    edit_->setFocus(Qt::OtherFocusReason);
}

} // namespace lexora
