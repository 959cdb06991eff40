/*
 * Puts two small floating panels near the caret: a short notice that fades out by itself, and a
 * clickable warning plate that stays until it is clicked, closed or hidden. Both follow the same
 * path: build a widget, put it into the panel, position and clip the panel, then order it front.
 * One shared state object holds the panels, the notice's timer, its running fade and the caret
 * source. The notice lives on a chain of two timers, which a newer notice cuts short; the plate
 * has no timer.
 */
#include "app/switcher/SwitcherHUD.h"

#include "app/switcher/HUDPlacement.h"
#include "app/textio/FocusedText.h"
#include "base/MainLoop.h"
#include "kit/system/FloatingPanel.h"
#include "kit/system/SymbolRegistry.h"
#include "platform/qt/Screens.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QToolButton>

namespace lexora::SwitcherHUD {
namespace {

constexpr int kStatusWindowLevel = 25;
constexpr int kPlateRadius = 9;

// Both panel pointers stay null until the first notice or plate is shown, and the panels are then
// kept for reuse.
struct State {
    orvane::FloatingPanel* panel = nullptr;
    orvane::FloatingPanel* warningPanel = nullptr;
    std::unique_ptr<base::Timer> hideTask;
    // The animation deletes itself once stopped and this pointer then reads null, so show() can
    // test it without touching a dead object.
    QPointer<QPropertyAnimation> fade;
    // Gives no rectangle when no text is focused or the focused text has no caret bounds; place()
    // passes that on and leaves the choice of another anchor to HUDPlacement.
    std::function<std::optional<base::Rect>()> caret = []() -> std::optional<base::Rect> {
        auto focused = FocusedText::current(FocusedText::kSwitcherTimeout);
        return focused ? focused->caretBounds() : std::nullopt;
    };
};

State& state()
{
    // Built on the first call rather than at program load, and shared by the functions below.
    static State s;
    return s;
}

orvane::FloatingPanel* makePanel()
{
    return new orvane::FloatingPanel({}, kStatusWindowLevel, false, false, true, true, false, false);
}

// Swaps the panel's content for `content` and sizes the panel to it.
QSize setContent(orvane::FloatingPanel* panel, QWidget* content)
{
    // The layout is made once per panel. Its zero margins let the panel be exactly as large as its
    // content.
    if (!panel->layout()) {
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Later: the old content may be the button whose click is being handled.
    while (QLayoutItem* item = panel->layout()->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            // Leaves the panel's widget tree at once, while the object itself lives until control
            // is back in the event loop.
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() hands the item over to the caller. Deleting the item does not delete the widget
        // it held.
        delete item;
    }
    panel->layout()->addWidget(content);
    // A panel on screen shows new children only on a later turn of the event loop.
    content->show();
    // The callers use this one size for the position, the frame and the mask, so the three agree.
    QSize size = content->sizeHint();
    return size;
}

void place(orvane::FloatingPanel* panel, QSize size)
{
    std::vector<HUDPlacement::Screen> screens;
    for (const platform::ScreenInfo& screen : platform::screens())
        screens.push_back({screen.frame, screen.visibleFrame});
    base::Rect anchor = HUDPlacement::anchor(state().caret(), platform::mouseLocation(), screens);
    // The first screen in the list counts as the main one; with no screens there is no main index
    // at all.
    std::optional<size_t> main = screens.empty() ? std::nullopt : std::optional<size_t>(0);
    base::Point origin = HUDPlacement::origin(anchor, size.width(), size.height(), screens, main);
    panel->setFrame({origin.x, origin.y, double(size.width()), double(size.height())});
}

// Without a compositor a translucent window's transparent pixels show black: the window is then
// opaque and clipped to the rounded shape its view draws.
void clipToShape(orvane::FloatingPanel* panel, QSize size, int radius)
{
    // Both callers come here before ordering the panel front, while a hidden panel can still
    // change its translucency.
    bool compositing = orvane::FloatingPanel::compositing();
    // Only a hidden window changes its alpha channel; one on screen keeps what it was shown with.
    if (!panel->isVisible())
        panel->setTranslucent(compositing);
    // With a compositor an empty rectangle is passed and the style sheet's rounded border gives
    // the shape; without one the mask covers the whole content.
    panel->setRoundedMask(compositing ? QRect() : QRect(QPoint(0, 0), size), radius);
}

// Bare declarations without a selector: the notice applies them to its label directly, the plate
// wraps them in an id selector.
QString capsuleStyle(int radius)
{
    return QStringLiteral(
        "background: palette(window); border: 0.5px solid palette(mid); border-radius: %1px;")
        .arg(radius);
}

QLabel* symbol(std::string_view name, int size, const QColor& tint)
{
    auto* label = new QLabel;
    label->setPixmap(orvane::SymbolRegistry::pixmap(name, size, tint));
    // Mouse events pass through to the widget behind, so a click on a picture still counts as a
    // click on its row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet("border: none; background: transparent;");
    return label;
}

QLabel* text(const QString& value, int points, bool semibold, const QColor* colour = nullptr)
{
    auto* label = new QLabel(value);
    QFont font = label->font();
    font.setPointSize(points);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QString style = "border: none; background: transparent;";
    // A null colour leaves the text in the palette's own colour. name() gives only red, green and
    // blue, so any alpha in the colour is dropped.
    if (colour)
        style += QStringLiteral(" color: %1;").arg(colour->name());
    label->setStyleSheet(style);
    return label;
}

QWidget* noticeView(const std::string& value)
{
    auto* view = new QLabel(QString::fromStdString(value));
    QFont font = view->font();
    font.setPointSize(12);
    font.setWeight(QFont::Medium);
    view->setFont(font);
    view->setObjectName("switcherNotice");
    view->setContentsMargins(10, 5, 10, 5);
    // Half the height as radius makes the ends round: a height of 26 gives 13. The font and
    // margins must be set before this, as both enter the size hint.
    view->setStyleSheet(capsuleStyle(view->sizeHint().height() / 2));
    return view;
}

// A flat button whose whole row of labels takes the click.
QToolButton* rowButton(QWidget* row, const QString& tooltip, std::function<void()> action)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setStyleSheet("QToolButton { border: none; background: transparent; }");
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    // A tool button's own size hint looks at its text and icon, not at a layout inside it, so
    // without this minimum the row would be squeezed.
    button->setMinimumSize(row->sizeHint());
    // The lambda owns the action, and with the button as context the connection ends when the
    // button is deleted.
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

QWidget* warningView(const LayoutWarning::Preview& preview, const std::optional<std::string>& hotkey,
    std::function<void()> onConvert, std::function<void()> onDismiss)
{
    auto* view = new QWidget;
    view->setObjectName("switcherWarning");
    view->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and background on the plate itself; its child widgets would
    // otherwise inherit them.
    view->setStyleSheet("#switcherWarning {" + capsuleStyle(kPlateRadius) + "}");
    QColor secondary = view->palette().color(QPalette::PlaceholderText);
    QColor tertiary = view->palette().color(QPalette::Mid);

    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(symbol("keyboard", 14, QColor(255, 149, 0)));
    // A word preview shows the text before and after conversion; the other kind shows only a title
    // and a count.
    if (preview.kind() == LayoutWarning::Preview::Case::words) {
        rowLayout->addWidget(text(QString::fromStdString(preview.from()), 13, false, &secondary));
        rowLayout->addWidget(symbol("arrow.right", 10, tertiary));
        rowLayout->addWidget(text(QString::fromStdString(preview.to()), 13, true));
    } else {
        rowLayout->addWidget(text("Исправить раскладку", 13, true));
        // The word form depends on the number and is passed as pointer plus length, so it needs no
        // terminating zero.
        QString count = QStringLiteral("· %1 %2")
                            .arg(preview.count())
                            .arg(QString::fromUtf8(HUDPlacement::wordForm(preview.count()).data(),
                                qsizetype(HUDPlacement::wordForm(preview.count()).size())));
        rowLayout->addWidget(text(count, 13, false, &secondary));
    }
    if (hotkey) {
        QLabel* chip = text(QString::fromStdString(*hotkey), 10, false, &secondary);
        chip->setObjectName("hotkeyChip");
        chip->setContentsMargins(5, 1, 5, 1);
        // Replaces the whole style that text() set, so the colour has to be given again.
        chip->setStyleSheet(QStringLiteral("border: 0.5px solid palette(mid); border-radius: 4px; color: %1;")
                                .arg(secondary.name()));
        rowLayout->addWidget(chip);
    }

    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(10, 6, 8, 6);
    layout->setSpacing(8);
    QToolButton* convert = rowButton(row, "Исправить раскладку", std::move(onConvert));
    convert->setObjectName("convertButton");
    layout->addWidget(convert);
    // Sits beside the convert button, not inside it, so closing the plate never triggers a
    // conversion.
    auto* close = new QToolButton;
    close->setObjectName("dismissButton");
    close->setAutoRaise(true);
    close->setToolTip("Скрыть");
    close->setIcon(QIcon(orvane::SymbolRegistry::pixmap("xmark", 10, secondary)));
    close->setStyleSheet("QToolButton { border: none; background: transparent; }");
    QObject::connect(
        close, &QToolButton::clicked, close, [onDismiss = std::move(onDismiss)] { onDismiss(); });
    layout->addWidget(close);
    return view;
}

void startHideTask()
{
    State& s = state();
    // Assigning a new timer drops the earlier one. A notice shown 1000 ms after another therefore
    // gets its full 1300 ms, and the panel goes away 250 ms after that.
    s.hideTask = base::mainLoop().postAfter(kShown, [] {
        State& s = state();
        auto* fade = new QPropertyAnimation(s.panel, "windowOpacity");
        fade->setDuration(int(kFade.count()));
        // No start value is set, so the fade begins at the opacity the panel has at that moment.
        fade->setEndValue(0.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        s.fade = fade;
        // Ordered out on the main loop's clock, so that a newer notice (which drops this timer)
        // is never hidden by an older fade.
        s.hideTask = base::mainLoop().postAfter(kFade, [] {
            State& s = state();
            s.panel->orderOut();
            s.hideTask.reset();
        });
    });
}

} // namespace

void show(const std::string& value)
{
    State& s = state();
    if (!s.panel)
        s.panel = makePanel();
    // A fade still running would keep lowering the opacity after it is set back to 1.0 below.
    if (s.fade)
        s.fade->stop();
    QSize size = setContent(s.panel, noticeView(value));
    place(s.panel, size);
    clipToShape(s.panel, size, size.height() / 2);
    s.panel->setWindowOpacity(1.0);
    s.panel->orderFrontRegardless();
    startHideTask();
}

void showWarning(const LayoutWarning::Preview& preview, const std::optional<std::string>& hotkey,
    std::function<void()> onConvert, std::function<void()> onDismiss)
{
    State& s = state();
    if (!s.warningPanel) {
        s.warningPanel = makePanel();
        // The plate takes clicks; it never takes the keyboard.
        s.warningPanel->setIgnoresMouseEvents(false);
    }
    // Read before the panel is ordered front, since it decides between keeping the old corner and
    // finding a new place.
    bool wasVisible = s.warningPanel->isVisible();
    // Hides first and calls back second, so a new plate shown by the callback stays up. An empty
    // callback just closes the plate.
    auto convert = [onConvert = std::move(onConvert)] {
        hideWarning();
        if (onConvert)
            onConvert();
    };
    auto dismiss = [onDismiss = std::move(onDismiss)] {
        hideWarning();
        if (onDismiss)
            onDismiss();
    };
    QSize size = setContent(s.warningPanel, warningView(preview, hotkey, convert, dismiss));
    if (wasVisible) {
        // Here y grows upwards, so the top edge is maxY. An old plate with y 500 and height 30 has
        // its top at 530; a new height of 40 gives y 490 and the same top.
        base::Rect old = s.warningPanel->frame();
        s.warningPanel->setFrame(
            {old.x, old.maxY() - size.height(), double(size.width()), double(size.height())});
    } else {
        place(s.warningPanel, size);
    }
    clipToShape(s.warningPanel, size, kPlateRadius);
    s.warningPanel->setWindowOpacity(1.0);
    s.warningPanel->orderFrontRegardless();
}

void hideWarning()
{
    // Does nothing before the first plate is made. The panel is only ordered out, so the next
    // plate reuses it.
    if (State& s = state(); s.warningPanel)
        s.warningPanel->orderOut();
}

// Takes effect at the next placement and does not move a panel already on screen. The source must
// be callable, because place() calls it without a check.
void setCaretSource(std::function<std::optional<base::Rect>()> source) { state().caret = std::move(source); }

orvane::FloatingPanel* noticePanel() { return state().panel; }
orvane::FloatingPanel* warningPanel() { return state().warningPanel; }

} // namespace lexora::SwitcherHUD
