/*
 * Shows warnings at the foot of the settings sidebar and rebuilds them from two sources, the
 * storage error and the permission statuses. Both subscriptions lead to rebuild(), which empties
 * the layout, adds a panel for each condition that holds, and hides the whole widget if there is
 * none. Clicks feed back into the same state: closing the error clears it in the storage, and
 * pressing the permissions warning navigates to that section.
 */
#include "app/settings/SidebarWarnings.h"

#include "app/runtime/AppModel.h"
#include "app/settings/DropWidgets.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace lexora {

namespace {

namespace Style = orvane::SettingsStyle;

constexpr int kSpacing = 8;
constexpr int kFont = 11;
constexpr int kPadding = 10;
constexpr double kRadius = 8;
constexpr double kFillAlpha = 0.12;
constexpr int kSymbolSize = 12;

// The warning's text area: a button that draws the symbol and the text wrapped to its width, in
// orange whether or not it can be pressed.
class WarningButton final : public QAbstractButton {
public:
    explicit WarningButton(const QString& text, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName("warningText");
        setText(text);
        setFont(Style::font(kFont));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Layouts consult heightForWidth() when the size policy says so; without this flag,
        // wrapped text would not get its extra height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The preferred size is that of the text without wrapping. A text 100 wide and 14 high gives
    // 120 by 14, as the symbol and the gap take 20.
    QSize sizeHint() const override
    {
        QSize line = fontMetrics().size(0, text());
        return {kSymbolSize + kSpacing + line.width(), std::max(kSymbolSize, line.height())};
    }
    // Leaves out the text's width, so a long warning wraps in a narrow sidebar and does not force
    // it wider.
    QSize minimumSizeHint() const override { return {kSymbolSize + kSpacing, kSymbolSize}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return std::max(kSymbolSize, textRect(width).height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor orange = Style::orange(palette());
        painter.drawPixmap(QRect(0, 0, kSymbolSize, kSymbolSize),
            orvane::SymbolRegistry::pixmap(
                "exclamationmark.triangle.fill", kSymbolSize, orange, devicePixelRatioF()));
        painter.setPen(orange);
        painter.drawText(textRect(width()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
    }

private:
    // Measuring and painting share this rectangle, so the height given to the layout matches the
    // lines that are drawn. At a width of 200 the text starts at 20 and wraps at 180. Below 21 the
    // width stays at 1, which keeps the rectangle valid.
    QRect textRect(int width) const
    {
        int left = kSymbolSize + kSpacing;
        // The large height is just a limit for measuring; the height returned is that of the
        // wrapped text.
        QRect bounds = fontMetrics().boundingRect(QRect(left, 0, std::max(1, width - left), 100000),
            Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
        return {left, 0, std::max(1, width - left), bounds.height()};
    }
};

// The orange rounded panel behind one warning.
class WarningPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(path, Style::withAlpha(Style::orange(palette()), kFillAlpha));
    }
};

} // namespace

SidebarWarnings::SidebarWarnings(
    AppModel& app, orvane::SettingsNavigation<SettingsSection>& navigation, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , navigation_(navigation)
    , layout_(new QVBoxLayout(this))
{
    setObjectName("sidebarWarnings");
    layout_->setContentsMargins({});
    layout_->setSpacing(kSpacing);
    subscriptions_.push_back(app_.storage->error().subscribe([this](const auto&) { rebuild(); }));
    subscriptions_.push_back(app_.permissions.subscribe([this](const auto&) { rebuild(); }));
    // Builds the first state directly and does not depend on a subscription reporting its current
    // value.
    rebuild();
}

// The panel is returned without a parent, so the caller has to put it into a layout or otherwise
// own it.
QWidget* SidebarWarnings::warning(
    const QString& text, std::function<void()> action, std::function<void()> dismiss)
{
    auto* panel = new WarningPanel;
    panel->setObjectName("warning");
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    auto* button = new WarningButton(text);
    // Has to come before the connection below, which moves `action` away and would leave nothing
    // to test.
    button->setEnabled(bool(action));
    // With the button as the context object, the connection and the captured action go away
    // together with the button.
    if (action)
        QObject::connect(
            button, &QAbstractButton::clicked, button, [action = std::move(action)] { action(); });
    layout->addWidget(button, 1, Qt::AlignTop);
    if (dismiss) {
        auto* close = new QToolButton;
        close->setObjectName("dismissWarning");
        close->setAutoRaise(true);
        close->setToolTip("Скрыть");
        close->setIcon(QIcon(orvane::SymbolRegistry::pixmap(
            "xmark", kSymbolSize, Style::orange(panel->palette()), panel->devicePixelRatioF())));
        QObject::connect(
            close, &QAbstractButton::clicked, close, [dismiss = std::move(dismiss)] { dismiss(); });
        layout->addWidget(close, 0, Qt::AlignTop);
    }
    return panel;
}

std::vector<QWidget*> SidebarWarnings::warnings() const
{
    // Layout items without a widget, such as spacers, give null here and are skipped.
    std::vector<QWidget*> out;
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* shown = layout_->itemAt(i)->widget())
            out.push_back(shown);
    return out;
}

void SidebarWarnings::rebuild()
{
    // Permission statuses are told on every poll: only a change of what shows rebuilds.
    bool allGranted = app_.permissions.allGranted();
    const auto& error = app_.storage->error().get();
    // On the first call allGranted_ is empty, which equals neither true nor false, so the
    // constructor's rebuild gets past this test.
    if (allGranted_ == allGranted && error_ == error)
        return;
    allGranted_ = allGranted;
    error_ = error;
    // The close button's click clears the storage error, which can lead back here while that
    // button is still handling its click. Its panel must not be destroyed on the spot.
    dropWidgetsLater(layout_);
    // The empty action leaves the text disabled. Closing the warning resets the storage error, and
    // the subscription to it takes the panel away.
    if (error)
        layout_->addWidget(
            warning(QString::fromStdString(*error), {}, [this] { app_.storage->error().set(std::nullopt); }));
    // Has no close button: it goes away once all permissions are granted.
    if (!allGranted)
        layout_->addWidget(
            warning("Не хватает разрешений", [this] { navigation_.go(SettingsSection::permissions); }));
    setVisible(layout_->count() > 0);
}

} // namespace lexora
