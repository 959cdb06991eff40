#include "app/settings/KeysLink.h"

#include "app/settings/KeyEditor.h"
#include "app/settings/OpenFailureToast.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "platform/workspace/Workspace.h"

#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace lexora {
namespace {

// The contrast ratio the web's accessibility guidelines ask of small text.
constexpr double kMinimumContrast = 4.5;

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
    auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    return (light + 0.05) / (dark + 0.05);
}

QColor readableLinkColor(const QPalette& palette)
{
    const QColor link = palette.color(QPalette::Link);
    if (contrastRatio(link, palette.color(QPalette::Window)) >= kMinimumContrast)
        return link;
    return orvane::SettingsStyle::isDark(palette) ? QColor(0x4D, 0xA3, 0xFF) : QColor(0x00, 0x55, 0xB3);
}

namespace {

// A label's link shows no focus of its own: the label rings itself.
class LinkLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(orvane::SettingsStyle::focusRingPen(palette()));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    }
};

} // namespace

QLabel* keysLink(platform::Workspace& workspace)
{
    auto* made = new LinkLabel;
    // In the link's own style: the settings pages' style sheets give their labels the palette anew.
    made->setText(
        QStringLiteral("<a href=\"%1\" style=\"color:%2\">Получить ключ</a>")
            .arg(QString::fromUtf8(KeyEditor::kKeysPage), readableLinkColor(made->palette()).name()));
    made->setFont(orvane::SettingsStyle::font(12));
    made->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(made, &QLabel::linkActivated, made, [&workspace](const QString& url) {
        showOpenFailure(
            workspace.open(url.toStdString()), OpenedItem::link, "Получить ключ", url.toStdString());
    });
    return made;
}

} // namespace lexora
