/*
 * Builds a window of fixed size with a list of steps at the left and, beside it, the current page
 * over a footer with Back, a counter and the buttons. Clicks on a step or on Back go to the flow;
 * the flow's signal then comes back to refresh, which updates the rows, the counter and Back, so
 * the widgets hold no step of their own. The page is not swapped here on a step change: the owner
 * does that through setContent. Return is turned into a click on the default button, which relies
 * on some widget of the window holding the focus.
 */
#include "kit/settings_ui/OnboardingShell.h"

#include "kit/settings_ui/AppHeader.h"
#include "kit/settings_ui/DividedRows.h"
#include "kit/settings_ui/IconTile.h"
#include "kit/settings_ui/OnboardingFlow.h"
#include "kit/settings_ui/OnboardingNextButton.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SettingsTexts.h"
#include "kit/system/SymbolRegistry.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kSidebarWidth = 210;
constexpr int kSidebarPadding = 10;
constexpr int kRowGap = 2;
constexpr QMargins kHeaderPadding{8, 6, 8, 14};
constexpr int kStepSpacing = 10;
constexpr int kStepTile = 22;
constexpr int kStepFont = 13;
constexpr int kCheckFont = 11;
constexpr QMargins kStepPadding{8, 5, 8, 5};
constexpr double kCurrentFillAlpha = 0.09;
constexpr double kStepRadius = 7;
constexpr double kUnreachedAlpha = 0.45;
constexpr double kRuleAlpha = 0.08;
constexpr int kContentPaddingH = 28;
constexpr int kContentPaddingTop = 14;
constexpr QMargins kFooterPadding{28, 14, 28, 24};
constexpr int kCounterFont = 11;
constexpr int kButtonsGap = 8;

} // namespace

OnboardingStepRow::OnboardingStepRow(OnboardingFlow& flow, int index, QWidget* parent)
    : QAbstractButton(parent)
    , flow_(flow)
    , index_(index)
{
    setText(QString::fromStdString(flow.steps()[size_t(index)].title));
    setFont(SettingsStyle::font(kStepFont));
    // A click on a step thus leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { flow_.go(index_); });
    refresh();
}

bool OnboardingStepRow::isReached() const { return index_ <= flow_.furthest(); }
bool OnboardingStepRow::isCurrent() const { return index_ == flow_.index(); }
// Marks the steps before the current one, not all those reached: at index 1 with furthest 3, step
// 0 has the mark and steps 2 and 3 do not.
bool OnboardingStepRow::showsCheckmark() const { return index_ < flow_.index(); }

void OnboardingStepRow::refresh()
{
    // A reached step can still be disabled, when canOpen refuses it; painting therefore asks
    // isReached for the colours and isEnabled for the dimming.
    setEnabled(flow_.isReachable(index_));
    update();
}

QSize OnboardingStepRow::sizeHint() const
{
    // The width is 210 - 2 * 10 = 190. With a font no taller than the tile, the height is 22 + 5 +
    // 5 = 32.
    return {kSidebarWidth - 2 * kSidebarPadding,
        std::max(kStepTile, fontMetrics().height()) + kStepPadding.top() + kStepPadding.bottom()};
}

void OnboardingStepRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isCurrent()) {
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), kStepRadius, kStepRadius);
        painter.fillPath(ground, withAlpha(primary(palette()), kCurrentFillAlpha));
    }
    // Set after the ground is filled, so it dims the tile, the mark and the text but not the
    // ground.
    if (!isEnabled())
        painter.setOpacity(0.6);
    const OnboardingStep& step = flow_.steps()[size_t(index_)];
    QColor tint = isReached() ? fromRgb(step.tint) : withAlpha(QColor(Qt::gray), kUnreachedAlpha);
    QRectF tile(kStepPadding.left(), (height() - kStepTile) / 2.0, kStepTile, kStepTile);
    IconTile::paint(painter, tile, step.symbol, tint, kTileCorner, kTileSymbol);
    int x = int(tile.right()) + kStepSpacing;
    int right = width() - kStepPadding.right();
    if (showsCheckmark()) {
        QPixmap check
            = SymbolRegistry::pixmap("checkmark", kCheckFont, green(palette()), devicePixelRatioF());
        painter.drawPixmap(QPointF(right - kCheckFont, (height() - kCheckFont) / 2.0), check);
        // Keeps the title clear of the mark. In a row 190 wide the text starts at 8 + 22 + 10 = 40
        // and ends at 182, or at 182 - 21 = 161 with a mark.
        right -= kCheckFont + kStepSpacing;
    }
    painter.setPen(isReached() ? primary(palette()) : secondary(palette()));
    painter.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
        fontMetrics().elidedText(text(), Qt::ElideRight, right - x));
}

OnboardingShell::OnboardingShell(
    OnboardingFlow& flow, QWidget* content, std::vector<QWidget*> buttons, QWidget* parent)
    : QWidget(parent)
    , flow_(flow)
    , contentBox_(new QVBoxLayout)
    , back_(new PillButton(QString::fromStdString(SettingsTexts::localized("Back"))))
    , counter_(label(QString(), kCounterFont, QFont::Normal, "tertiary"))
    , buttons_(new QHBoxLayout)
{
    setFixedSize(kSize);
    // It holds the keyboard for Return when no control does; Tab never stops on it, as it shows nothing.
    setFocusPolicy(Qt::ClickFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* sidebar = new QWidget;
    setRole(sidebar, "sidebar");
    sidebar->setFixedWidth(kSidebarWidth);
    auto* steps = new QVBoxLayout(sidebar);
    steps->setContentsMargins(kSidebarPadding, kSidebarPadding, kSidebarPadding, kSidebarPadding);
    steps->setSpacing(kRowGap);
    auto* header = new AppHeader(QString::fromStdString(SettingsTexts::localized("First Setup")));
    header->setContentsMargins(kHeaderPadding);
    steps->addWidget(header);
    for (int i = 0; i < int(flow_.steps().size()); ++i) {
        auto* stepRow = new OnboardingStepRow(flow_, i);
        rows_.push_back(stepRow);
        steps->addWidget(stepRow);
    }
    steps->addStretch(1);
    row->addWidget(sidebar);
    row->addWidget(new VerticalRule(kRuleAlpha));

    auto* main = new QWidget;
    setRole(main, "page");
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    contentBox_->setContentsMargins(kContentPaddingH, kContentPaddingTop, kContentPaddingH, 0);
    column->addLayout(contentBox_, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(kFooterPadding);
    footer->addWidget(back_);
    footer->addStretch(1);
    footer->addWidget(counter_);
    // Equal stretches on both sides centre the counter in the room left between Back and the
    // buttons, not in the footer as a whole.
    footer->addStretch(1);
    buttons_->setSpacing(kButtonsGap);
    for (QWidget* button : buttons)
        buttons_->addWidget(button);
    footer->addLayout(buttons_);
    column->addLayout(footer);
    row->addWidget(main, 1);

    connect(back_, &QAbstractButton::clicked, this, [this] { flow_.back(); });
    subscription_ = flow_.subscribe([this] { refresh(); });
    setContent(content);
    // The subscription reports later changes only, so the first state has to be filled in here,
    // once the rows exist.
    refresh();
}

OnboardingShell::OnboardingShell(
    OnboardingFlow& flow, std::function<void()> onFinish, QWidget* content, QWidget* parent)
    : OnboardingShell(flow, content, {new OnboardingNextButton(flow, std::move(onFinish))}, parent)
{
    // The delegated constructor has just put the next button first in buttons_, which is what
    // makes the item and the cast valid.
    defaultButton_ = static_cast<QAbstractButton*>(buttons_->itemAt(0)->widget());
}

void OnboardingShell::setContent(QWidget* content)
{
    if (content_) {
        // The focus must not go with the page: keys, Return for Next included, would reach no one.
        QWidget* focus = window()->focusWidget();
        // The window's focus widget is asked for, not the application's, so this also works while
        // the window is inactive. It must run before the page is deleted.
        if (!focus || content_->isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
        // Deletion waits for the event loop, so a control inside the old page may be the one that
        // led to this call.
        content_->deleteLater();
    }
    content_ = content;
    if (content_)
        contentBox_->addWidget(content_, 1, Qt::AlignTop);
}

void OnboardingShell::refresh()
{
    back_->setVisible(flow_.index() != 0 && flow_.canGoBack(flow_.index()));
    // The index counts from 0 and the counter from 1: index 2 of 5 steps is passed as 3 and 5.
    counter_->setText(QString::fromStdString(
        SettingsTexts::stepCounter(flow_.index() + 1, (long long)flow_.steps().size())));
    for (OnboardingStepRow* stepRow : rows_)
        stepRow->refresh();
}

void OnboardingShell::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A single-line field passes Return on after handling it; it stays the field's.
    QWidget* focus = QApplication::focusWidget();
    // qobject_cast gives null for null, so having no focused widget counts as no field.
    bool fieldHasIt = qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)
        || qobject_cast<QComboBox*>(focus);
    if (fieldHasIt || !defaultButton_ || !defaultButton_->isEnabled() || !defaultButton_->isVisible()) {
        // An ignored key goes on to the parent widget, if there is one.
        event->ignore();
        return;
    }
    // click() takes the same path as the mouse, so the button's own connections decide what
    // happens.
    defaultButton_->click();
    event->accept();
}

void OnboardingShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without a focused widget keys reach no one: the shell takes the focus so that Return works.
    if (!window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
}

} // namespace orvane
