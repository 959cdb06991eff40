#include "app/settings/EditorSheet.h"

#include "kit/settings_ui/SettingsPage.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SheetBar.h"
#include "kit/system/CloseKeys.h"
#include "kit/system/SymbolRegistry.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace lexora {
namespace {

constexpr int kSymbolSize = 12;
constexpr int kFailurePadding = 12;

} // namespace

EditorSheet::EditorSheet(QSize size, Buttons buttons, bool isDirty, bool canSave, QWidget* parent)
    : QDialog(parent)
    , cancel_(buttons.cancel)
    , page_(new orvane::SettingsPage)
    , failure_(orvane::SettingsStyle::label(
          QString::fromUtf8(kSaveFailed), orvane::SettingsStyle::kHintFont, QFont::Normal, "warning"))
    , delete_(new QPushButton(QStringLiteral("Удалить…")))
{
    setFixedSize(size);
    setWindowModality(Qt::WindowModal);
    // Escape is the bar's cancel already; Ctrl+W comes the same way, through closeEvent.
    orvane::CloseKeys::install(this);
    orvane::SettingsStyle::applyTo(this);

    delete_->setObjectName("editorDelete");
    delete_->setFlat(true);
    delete_->setIcon(QIcon(orvane::SymbolRegistry::pixmap(
        "trash", kSymbolSize, orvane::SettingsStyle::red(palette()), devicePixelRatioF())));
    delete_->setStyleSheet(QStringLiteral("color: %1;").arg(orvane::SettingsStyle::red(palette()).name()));
    connect(delete_, &QPushButton::clicked, this, [remove = std::move(buttons.remove)] { remove(); });

    failure_->setObjectName("editorSaveFailed");
    failure_->setContentsMargins(kFailurePadding, 0, kFailurePadding, 0);
    failure_->hide();

    bar_
        = new orvane::SheetBar(isDirty, canSave, std::move(buttons.cancel), std::move(buttons.save), delete_);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(page_, 1);
    stack->addWidget(failure_);
    stack->addWidget(bar_);
}

void EditorSheet::showEvent(QShowEvent* event)
{
    // Before the dialog picks its focus, which would be the first stop of the chain.
    if (!arranged_) {
        arranged_ = true;
        fieldsFirst();
    }
    QDialog::showEvent(event);
}

void EditorSheet::fieldsFirst()
{
    // The page's fields join the chain after the bar, which was made first: the keyboard starts
    // in the first field, and the bar's buttons, «Удалить…» among them, come after the last one.
    auto reachable = [this](QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(this);
    };
    std::vector<QWidget*> buttons;
    QWidget* lastField = nullptr;
    QWidget* firstField = nullptr;
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (bar_->isAncestorOf(widget)) {
            buttons.push_back(widget);
        } else if (page_->isAncestorOf(widget)) {
            lastField = widget;
            if (!firstField && reachable(widget))
                firstField = widget;
        }
    }
    if (lastField)
        for (QWidget* button : buttons) {
            QWidget::setTabOrder(lastField, button);
            lastField = button;
        }
    if (firstField)
        firstField->setFocus(Qt::TabFocusReason);
}

void EditorSheet::setDirty(bool dirty) { bar_->setDirty(dirty); }

void EditorSheet::setSaveFailed(bool failed) { failure_->setVisible(failed); }

void EditorSheet::dismiss()
{
    dismissing_ = true;
    done(QDialog::Rejected);
}

void EditorSheet::reject()
{
    // A bare reject would drop the edits without the question.
    if (cancel_)
        cancel_();
}

void EditorSheet::closeEvent(QCloseEvent* event)
{
    if (dismissing_) {
        event->accept();
        return;
    }
    event->ignore();
    if (cancel_)
        cancel_();
}

} // namespace lexora
