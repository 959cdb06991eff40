#include "app/settings/KeysLink.h"

#include "app/settings/KeyEditor.h"
#include "app/settings/OpenFailureToast.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "platform/workspace/Workspace.h"

#include <QColor>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>


namespace lexora {

using orvane::SettingsStyle::contrastRatio;

QColor readableLinkColor(const QPalette& palette)
{
    const QColor link = palette.color(QPalette::Link);
    if (contrastRatio(link, palette.color(QPalette::Window)) >= orvane::SettingsStyle::kTextContrast)
        return link;
    return orvane::SettingsStyle::isDark(palette) ? QColor(0x4D, 0xA3, 0xFF) : QColor(0x00, 0x55, 0xB3);
}

namespace {

// One Tab stop: the label takes the keyboard itself, rings itself and opens its link with Return
// or Space. A label whose link takes the keyboard stops twice, once for the label, once for the link.
class LinkLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            Q_EMIT linkActivated(QString::fromUtf8(KeyEditor::kKeysPage));
            return;
        default:
            QLabel::keyPressEvent(event);
        }
    }
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(orvane::SettingsStyle::focusRingPen(palette()));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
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
    made->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    made->setFocusPolicy(Qt::StrongFocus);
    made->setAccessibleName(QStringLiteral("Получить ключ"));
    QObject::connect(made, &QLabel::linkActivated, made, [&workspace](const QString& url) {
        showOpenFailure(
            workspace.open(url.toStdString()), OpenedItem::link, "Получить ключ", url.toStdString());
    });
    return made;
}

} // namespace lexora
