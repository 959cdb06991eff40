/*
 * Shows one action as a list row that can be switched on and off, dragged, and dropped on. Mouse
 * events of the label pass through eventFilter, which starts a drag once the pointer has travelled
 * far enough; the drag carries the id from dragData. On the receiving row, dragEnterEvent checks
 * only that there is text, and takeDrop leaves the real decision to the drop_ callback. The switch
 * writes straight to the store, using the row's own copy of the action.
 */
#include "app/settings/ActionRow.h"

#include "app/stores/ActionsStore.h"
#include "kit/settings_ui/RowSwitch.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace lexora {
namespace {

constexpr int kPreviewPadding = 6;
constexpr int kPreviewSymbol = 13;
const QColor kPurple = orvane::SettingsStyle::fromRgb(0xAF52DE);

// The drag's picture: the action's symbol and title, padded 6 all round.
QPixmap preview(const AIAction& action, QWidget* source)
{
    // A temporary widget that is never shown: it is laid out, painted into a pixmap, and destroyed
    // on return together with its child labels.
    QLabel label;
    auto* layout = new QHBoxLayout(&label);
    layout->setContentsMargins(kPreviewPadding, kPreviewPadding, kPreviewPadding, kPreviewPadding);
    auto* symbol = new QLabel;
    // Colour and pixel ratio come from the source row, so the symbol suits its theme and stays
    // sharp on a scaled screen.
    symbol->setPixmap(orvane::SymbolRegistry::pixmap(action.icon, kPreviewSymbol,
        source->palette().color(QPalette::WindowText), source->devicePixelRatioF()));
    layout->addWidget(symbol);
    layout->addWidget(new QLabel(QString::fromStdString(action.title)));
    // Gives the label the size its layout asks for; grab paints at the widget's current size.
    label.adjustSize();
    return label.grab();
}

} // namespace

ActionRow::ActionRow(const AIAction& action, ActionsStore& store, const HotkeyFieldMaker& hotkeyField,
    std::function<void()> edit, std::function<bool(const QString&)> drop, QWidget* parent)
    : orvane::IconRow(QString::fromStdString(action.title), action.icon, kPurple, !action.isEnabled,
        std::nullopt, std::move(edit), parent)
    , action_(action)
    , drop_(std::move(drop))
    , switch_(new orvane::RowSwitch(action.isEnabled))
{
    setObjectName("actionRow");
    setAccessibleName(QString::fromStdString(action.title));
    setToolTip(QString::fromUtf8("Изменить промпт и настройки"));
    setAcceptDrops(true);
    // The label is a widget of its own and gets its mouse events first, so the row has to filter
    // them to notice a drag.
    label()->installEventFilter(this);
    // Both an empty maker and a null field are accepted; the row then simply has no hotkey
    // control.
    if (hotkeyField)
        if (QWidget* field = hotkeyField(HotkeyTarget::action(action.id)))
            addTrailing(field);
    switch_->setObjectName("actionEnabled");
    switch_->setToolTip(QString::fromUtf8(kDisabledHint));
    switch_->setAccessibleName(QStringLiteral("Включить действие «%1»").arg(QString::fromStdString(action.title)));
    // The row's own copy goes to the store; an open editor's draft is left alone.
    connect(switch_, &QAbstractButton::clicked, this, [this, &store](bool on) {
        AIAction switched = action_;
        switched.isEnabled = on;
        if (store.save(switched))
            return;
        // Refused: the store announces no change, so the switch goes back to what it holds.
        std::optional<AIAction> stored = store.action(action_.id);
        // setChecked emits toggled when the state changes; the blocker keeps this correction from
        // looking like another switch. If the store no longer has the action, !on restores the
        // position before the click.
        QSignalBlocker block(switch_);
        switch_->setChecked(stored ? stored->isEnabled : !on);
    });
    addTrailing(switch_);
}

QMimeData* ActionRow::dragData() const
{
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(action_.id));
    return data;
}

// Presses and releases are only noted and passed on, so the label still handles them. A move is
// swallowed only when it has started a drag.
bool ActionRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != label())
        return IconRow::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressed_ = mouse->button() == Qt::LeftButton;
        pressedAt_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        pressed_ = false;
    } else if (event->type() == QEvent::MouseMove && pressed_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Counts horizontal plus vertical distance: with a start distance of 10, a move of 6 right
        // and 4 down is enough.
        if ((mouse->position().toPoint() - pressedAt_).manhattanLength()
            >= QApplication::startDragDistance()) {
            // Cleared first because exec runs its own event loop, and the release that ends the
            // drag may not reach the label.
            pressed_ = false;
            startDrag();
            return true;
        }
    }
    return false;
}

void ActionRow::startDrag()
{
    // The drag owns the mime data. The result of exec is not needed, since the row that takes the
    // drop does the moving through its callback.
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData());
    drag->setPixmap(preview(action_, this));
    drag->exec(Qt::MoveAction);
}

// Any text is let in here; whether it names an action is settled only at the drop.
void ActionRow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

// The checks run left to right, so an empty drop_ refuses the drop instead of being called.
bool ActionRow::takeDrop(const QMimeData* data) { return data->hasText() && drop_ && drop_(data->text()); }

void ActionRow::dropEvent(QDropEvent* event)
{
    if (takeDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace lexora
