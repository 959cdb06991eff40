/*
 * Builds a header row with the application icon on the left and the name above a subtitle on the
 * right. The static lookups need no header object and turn to a fallback when the program's own
 * information is empty.
 */
#include "kit/settings_ui/AppHeader.h"

#include "kit/diagnostics/MainBundle.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>
#include <cerrno>

namespace orvane {

using namespace SettingsStyle;

std::string AppHeader::appName()
{
    if (auto name = mainAppInfo().name; !name.empty())
        return name;
    if (QCoreApplication::instance()) {
        if (auto name = QCoreApplication::applicationName().toStdString(); !name.empty())
            return name;
    }
    // glibc's process name: argv[0] without its directory.
    return program_invocation_short_name;
}

std::string AppHeader::version()
{
    if (auto version = mainAppInfo().version; !version.empty())
        return version;
    return "\u2014";
}

AppHeader::AppHeader(const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , name_(label(QString::fromStdString(appName()), kHeaderNameFont, QFont::DemiBold, "title"))
    , subtitle_(label(subtitle, kHeaderSubtitleFont, QFont::Normal, "secondary"))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kHeaderSpacing);
    auto* icon = new QLabel(this);
    icon->setFixedSize(kHeaderIcon, kHeaderIcon);
    QIcon appIcon = QGuiApplication::windowIcon();
    // Without a window icon the label stays blank but keeps its fixed size, so the texts don't
    // move.
    if (!appIcon.isNull())
        icon->setPixmap(appIcon.pixmap(QSize(kHeaderIcon, kHeaderIcon), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kHeaderLineSpacing);
    texts->addWidget(name_);
    texts->addWidget(subtitle_);
    // Adding the nested layout also makes the header the parent, and so the owner, of both labels.
    row->addLayout(texts, 1);
}

} // namespace orvane
