/*
 * Derives the kit's colours from a QPalette, apart from a few fixed pairs for light and dark, and
 * delivers them as a style sheet and as colours for painted controls. applyTo hangs a follower on
 * a window, which sets the sheet at once and again when a palette event yields a different one.
 * setRole gives a widget the property the sheet's selectors match. The contrast functions work on
 * opaque colours, so translucent fills are laid over their ground with composited first.
 */
#include "kit/settings_ui/SettingsStyle.h"

#include <QEvent>
#include <QPen>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvane::SettingsStyle {
namespace {

// Alpha is written as a fraction with three decimals and a point in every locale, so an opaque
// black becomes rgba(0,0,0,1.000).
QString css(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// Follows the window's palette; one per styled window.
class PaletteFollower final : public QObject {
public:
    // The window is the follower's parent and deletes it. The first sheet is set right here,
    // without waiting for an event.
    explicit PaletteFollower(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        window->installEventFilter(this);
        update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_
            && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
            update();
        // False passes the event on, so the window still handles its own palette change.
        return false;
    }

private:
    void update()
    {
        // Setting the sheet itself may report a palette change: only a new sheet is set.
        QString sheet = styleSheet(window_->palette());
        if (sheet != window_->styleSheet())
            window_->setStyleSheet(sheet);
    }

    QPointer<QWidget> window_;
};

} // namespace

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont result;
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QColor focusRingColor(const QPalette& palette)
{
    // Every ground a ring lies on: the page, the window, a card, a field on either. They are all
    // light or all dark, so a tint that stands out from one only gains on the others.
    const QColor page = pageBackground(palette);
    const QColor window = palette.color(QPalette::Window);
    // A card is a thin veil of the text colour; its contrast can only be measured once it is mixed
    // with the page below.
    const QColor card = composited(cardFill(palette), page);
    QColor ring = accent(palette);
    // Each round starts from the ring the last one gave and changes it only if it falls short on
    // this ground, so the tint builds up until the hardest ground is met.
    for (const QColor& ground : {page, window, card, composited(fieldFill(palette), card),
             composited(fieldFill(palette), window)})
        ring = readableOn(ring, ground, kRingContrast);
    return ring;
}

QPen focusRingPen(const QPalette& palette) { return QPen(focusRingColor(palette), kFocusRingWidth); }

namespace {

// Undoes the sRGB curve per channel, then weighs the channels by how bright they look. The weights
// add up to 1, so black gives 0 and white 1. Alpha is ignored.
double luminance(const QColor& color)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
        + 0.0722 * channel(color.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    // The order of the arguments does not matter: black and white give 1.05 / 0.05 = 21 either
    // way. The braces pick the minmax that returns values; the two-argument form would return
    // references to temporaries that are gone by the next line.
    auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    return (light + 0.05) / (dark + 0.05);
}

QColor composited(const QColor& top, const QColor& bottom)
{
    // Only the alpha of the top colour counts, and the result is opaque. Black at 0.25 over white
    // gives 0.75 in each channel.
    const double alpha = top.alphaF();
    auto mix = [alpha](double over, double under) { return over * alpha + under * (1 - alpha); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
        float(mix(top.blueF(), bottom.blueF())));
}

QColor readableOn(const QColor& color, const QColor& ground, double contrast)
{
    // Picks the end with the greater reach. At luminance 0.18 white gives 1.05 / 0.23 = 4.57 and
    // black 0.23 / 0.05 = 4.6, so the default of 4.5 can be met on any ground.
    const QColor end = luminance(ground) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    constexpr int kSteps = 20;
    QColor tint = color;
    // A colour that already has the contrast is returned untouched. Otherwise each step lays 5%
    // more of the end colour over the original, not over the last tint, so the steps stay even.
    // Step 20 is the pure end colour, which is also the answer when the contrast cannot be
    // reached.
    for (int step = 0; step <= kSteps && contrastRatio(tint, ground) < contrast; ++step) {
        QColor over = end;
        over.setAlphaF(float(step) / kSteps);
        tint = composited(over, color);
    }
    return tint;
}

QColor withAlpha(QColor color, double alpha)
{
    // Scales the alpha the colour already has: 0.5 with a factor of 0.1 becomes 0.05.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

QColor primary(const QPalette& palette) { return palette.color(QPalette::WindowText); }
QColor secondary(const QPalette& palette) { return withAlpha(primary(palette), kSecondaryAlpha); }
QColor tertiary(const QPalette& palette) { return withAlpha(primary(palette), kTertiaryAlpha); }
QColor quaternary(const QPalette& palette) { return withAlpha(primary(palette), kQuaternaryAlpha); }
QColor pageBackground(const QPalette& palette) { return palette.color(QPalette::Base); }
QColor sidebarBackground(const QPalette& palette) { return palette.color(QPalette::Window); }
QColor cardFill(const QPalette& palette) { return withAlpha(primary(palette), kCardFillAlpha); }
QColor fieldFill(const QPalette& palette) { return withAlpha(primary(palette), kFieldFillAlpha); }
QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }
QColor orange(const QPalette& palette)
{
    return isDark(palette) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xE0, 0x80, 0x00);
}
QColor red(const QPalette& palette)
{
    return isDark(palette) ? QColor(0xFF, 0x45, 0x3A) : QColor(0xE0, 0x2E, 0x24);
}
QColor green(const QPalette& palette)
{
    return isDark(palette) ? QColor(0x30, 0xD1, 0x58) : QColor(0x24, 0xA1, 0x48);
}
QColor fromRgb(uint32_t rgb)
{
    // Reads 0xRRGGBB, so 0xE08000 gives 224, 128, 0. The top byte is ignored and the colour is
    // opaque.
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

QString styleSheet(const QPalette& palette)
{
    // The call with eight strings fills %1 to %8 in one pass; each later call fills the lowest
    // number left, so their order must follow the numbering from %9 to %13. On focus the padding
    // shrinks by the border, 8 = 2 + 6, which is why the text does not move.
    return QStringLiteral("*[settingsRole=\"page\"] { background: %1; }\n"
                          "*[settingsRole=\"sidebar\"] { background: %2; }\n"
                          "QLabel[settingsRole=\"title\"] { color: %3; }\n"
                          "QLabel[settingsRole=\"secondary\"] { color: %4; }\n"
                          "QLabel[settingsRole=\"tertiary\"] { color: %5; }\n"
                          "QLabel[settingsRole=\"warning\"] { color: %6; }\n"
                          "QLabel[settingsRole=\"success\"] { color: %7; }\n"
                          "QLineEdit[settingsRole=\"field\"] { background: %8; color: %3; border: none;"
                          " border-radius: %9px; padding: 0 %10px; }\n"
                          // The caret alone is no sign of focus; the ring keeps the text in place.
                          "QLineEdit[settingsRole=\"field\"]:focus { border: %11px solid %12;"
                          " padding: 0 %13px; }\n"
                          "QScrollArea[settingsRole=\"page\"] { border: none; }\n")
        .arg(css(pageBackground(palette)), css(sidebarBackground(palette)), css(primary(palette)),
            css(secondary(palette)), css(tertiary(palette)), css(orange(palette)), css(green(palette)),
            css(fieldFill(palette)))
        .arg(kFieldRadius)
        .arg(kFieldPadding)
        .arg(kFieldFocusBorder)
        .arg(css(focusRingColor(palette)))
        .arg(kFieldPadding - kFieldFocusBorder);
}

// Calling it again for the same window does nothing, so a window gets one follower at most.
void applyTo(QWidget* window)
{
    // Without a meta-object of its own the follower is found by its dynamic type.
    for (QObject* child : window->children())
        if (dynamic_cast<PaletteFollower*>(child))
            return;
    new PaletteFollower(window);
}

// Style sheets match the property when the widget is polished, so the role belongs before the
// first show; a later change does not restyle the widget by itself.
void setRole(QWidget* widget, const char* role)
{
    widget->setProperty(kRoleProperty, QString::fromLatin1(role));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    widget->setAttribute(Qt::WA_StyledBackground, true);
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const char* role, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setFont(font(pixelSize, weight));
    // Keeps Qt from guessing at rich text, so markup characters in the text show as written.
    result->setTextFormat(Qt::PlainText);
    setRole(result, role);
    return result;
}

} // namespace orvane::SettingsStyle
