/*
 * Joins a line edit, a magnifying glass and a clear button on a ground the widget paints. Typing
 * and the clear button both pass through the edit's textChanged, which updates the button and
 * calls onChange. Key presses reach onKey through the event filter, before the edit handles them.
 */
#include "kit/settings_ui/SearchField.h"

#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SettingsTexts.h"
#include "kit/system/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kSpacing = 6;
constexpr int kPadding = 8;
constexpr int kHeight = 28;
constexpr double kRadius = 7;
constexpr double kGroundAlpha = 0.6;
constexpr int kGlyph = 13;

} // namespace

SearchField::SearchField(const QString& prompt, QWidget* parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
    , clear_(new QToolButton(this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, 0, kPadding, 0);
    row->setSpacing(kSpacing);
    auto* glass = new QLabel(this);
    glass->setPixmap(
        SymbolRegistry::pixmap("magnifyingglass", kGlyph, secondary(palette()), devicePixelRatioF()));
    row->addWidget(glass);
    edit_->setFrame(false);
    edit_->setPlaceholderText(prompt);
    // The prompt goes once something is typed: it names the field for screen readers too.
    edit_->setAccessibleName(prompt);
    edit_->setFont(SettingsStyle::font(kFieldFont));
    // Lets the rounded ground from paintEvent() show through the edit.
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    row->addWidget(edit_, 1);
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::ArrowCursor);
    clear_->setIcon(
        SymbolRegistry::pixmap("xmark.circle.fill", kGlyph, tertiary(palette()), devicePixelRatioF()));
    clear_->setIconSize(QSize(kGlyph, kGlyph));
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // A mouse convenience: the keyboard clears by selecting and deleting, and Tab passes it by.
    clear_->setFocusPolicy(Qt::NoFocus);
    clear_->setAccessibleName(QString::fromStdString(SettingsTexts::localized("Clear")));
    clear_->setToolTip(clear_->accessibleName());
    edit_->installEventFilter(this);
    row->addWidget(clear_);
    // Clearing emits textChanged, so onChange hears of it with an empty text.
    connect(clear_, &QToolButton::clicked, this, [this] { edit_->clear(); });
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        updateClear();
        if (onChange)
            onChange(text);
    });
    // No textChanged has come yet, so the button of the still empty field is hidden here.
    updateClear();
}

QString SearchField::text() const { return edit_->text(); }

void SearchField::setText(const QString& text)
{
    // QLineEdit::setText() moves the cursor to the end and drops the selection, which would
    // disturb the user when an owner hands back the text just typed.
    if (text == edit_->text())
        return;
    // Keeps onChange quiet, but silences the clear button's update with it, hence the direct
    // updateClear() below.
    QSignalBlocker block(edit_);
    edit_->setText(text);
    updateClear();
}

void SearchField::updateClear() { clear_->setVisible(!edit_->text().isEmpty()); }

bool SearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress && onKey) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys of the numeric keypad carry KeypadModifier, so its Enter counts as a plain key.
        // Combinations such as Shift+Tab or Ctrl+A skip onKey and go to the edit. Returning true
        // keeps the key from the edit, and false lets it act as usual.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            return onKey(key->key());
    }
    return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(shape, withAlpha(quaternary(palette()), kGroundAlpha));
}

} // namespace orvane
