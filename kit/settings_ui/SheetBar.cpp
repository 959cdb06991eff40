/*
 * Stacks a divider over a row of leading content, note and two buttons, and routes keys and clicks
 * into the two callbacks. The shortcuts click the buttons instead of calling the callbacks, so a
 * key press and a mouse click take the same path. The note and the save button's enabled state are
 * independent of each other: each has its own setter, which the constructor also uses for the
 * initial state.
 */
#include "kit/settings_ui/SheetBar.h"

#include "kit/settings_ui/DividedRows.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kSpacing = 8;
constexpr int kPadding = 12;
constexpr int kNoteFont = 11;

} // namespace

SheetBar::SheetBar(bool isDirty, bool canSave, std::function<void()> cancel, std::function<void()> save,
    QWidget* leading, QWidget* parent)
    : QWidget(parent)
    , note_(label(QStringLiteral("Есть несохранённые изменения"), kNoteFont, QFont::Normal, "warning"))
    , cancel_(new QPushButton(QStringLiteral("Отмена")))
    , save_(new QPushButton(QStringLiteral("Сохранить")))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new Divider(this));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kSpacing);
    if (leading)
        row->addWidget(leading);
    // The stretch takes the spare width, which keeps the note and the buttons at the right edge
    // even without leading content.
    row->addStretch(1);
    row->addWidget(note_);
    row->addWidget(cancel_);
    row->addWidget(save_);
    stack->addLayout(row);
    save_->setDefault(true);
    // Escape cancels whatever the state; Ctrl+S saves only through the enabled button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The key works while the focus is anywhere in the bar's window, not just inside the bar.
    escape->setContext(Qt::WindowShortcut);
    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    saveKey->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, cancel_, &QPushButton::click);
    connect(saveKey, &QShortcut::activated, save_, [this] {
        if (save_->isEnabled())
            save_->click();
    });
    // Calling an empty std::function would throw, so without a callback the click does nothing.
    connect(cancel_, &QPushButton::clicked, this, [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    });
    connect(save_, &QPushButton::clicked, this, [save = std::move(save)] {
        if (save)
            save();
    });
    setDirty(isDirty);
    setCanSave(canSave);
}

void SheetBar::setDirty(bool dirty) { note_->setVisible(dirty); }
void SheetBar::setCanSave(bool canSave) { save_->setEnabled(canSave); }

void SheetBar::paintEvent(QPaintEvent*)
{
    // The bar material: the window ground, a shade apart from the page.
    QPainter painter(this);
    painter.fillRect(rect(), sidebarBackground(palette()));
}

} // namespace orvane
