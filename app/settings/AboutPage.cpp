/*
 * Builds the About page once, in the constructor: the application's icon and version, a way into
 * the changelog, and the update controls. No state is kept in members; the buttons and the toggle
 * act through lambdas. Those of the update controls hold `updates` by reference, so it must
 * outlive the page.
 */
#include "app/settings/AboutPage.h"

#include "kit/changelog/Changelog.h"
#include "kit/changelog/WhatsNew.h"
#include "kit/settings_ui/AppHeader.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/ToggleRow.h"
#include "kit/updates/Updates.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace lexora {

namespace {

constexpr int kIconSize = 96;

// Makes a centred, wrapping label. A null `role` leaves the default style, which the name uses
// because it sets its own font.
QLabel* centred(const QString& text, const char* role)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    if (role)
        orvane::SettingsStyle::setRole(label, role);
    return label;
}

} // namespace

AboutPage::AboutPage(orvane::Updates& updates, QWidget* parent)
    : orvane::SettingsPage(parent)
{
    const QString version = QString::fromStdString(orvane::AppHeader::version());

    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(10);
    auto* icon = new QLabel;
    // The pixmap may come back smaller than asked for when the icon has no larger size, so the
    // label's size is fixed separately and the layout stays the same.
    icon->setPixmap(QApplication::windowIcon().pixmap(kIconSize, kIconSize));
    icon->setFixedSize(kIconSize, kIconSize);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* name = centred(QStringLiteral("Lexora"), nullptr);
    name->setFont(orvane::SettingsStyle::font(22, QFont::Bold));
    column->addWidget(name);
    auto* versionLine = centred(QStringLiteral("Версия ") + version, "secondary");
    versionLine->setObjectName("aboutVersion");
    column->addWidget(versionLine);
    column->addWidget(centred(QString::fromUtf8(kDescription), "secondary"));
    addWidget(header);

    auto* history = new orvane::PillButton(QStringLiteral("Открыть"));
    history->setObjectName("aboutHistory");
    // The changelog in the user's language when there is one; a missing one opens an empty history.
    QObject::connect(history, &QAbstractButton::clicked, history,
        [] { orvane::WhatsNew::showHistory(orvane::Changelog::bundled()); });
    auto* historyCard = new orvane::SettingsCard;
    historyCard->addRow(new orvane::SettingRow(
        QStringLiteral("Что нового"), QStringLiteral("Все изменения по версиям"), std::nullopt, history));
    addWidget(historyCard);

    // A build without a feed shows the controls it lacks, switched off, with the reason.
    const bool configured = updates.isConfigured();
    // The hint is passed only when there is no feed. In that case the toggle below also starts
    // off, and the `&&` means `automaticallyChecks` is not even asked.
    auto* updatesCard = new orvane::SettingsCard(QStringLiteral("Обновления"),
        configured ? std::nullopt : std::optional(QString::fromStdString(orvane::Updates::unconfiguredHint())));
    // Read once here; only the user's flips are written back.
    auto* automatic = new orvane::ToggleRow(QString::fromStdString(orvane::Updates::settingsTitle()),
        QString::fromStdString(orvane::Updates::settingsHint()), configured && updates.automaticallyChecks(),
        [&updates](bool on) { updates.setAutomaticallyChecks(on); });
    automatic->setObjectName("aboutAutomaticChecks");
    // Disabled as well as off, so the user cannot write a setting that a build without a feed has
    // no use for.
    automatic->setEnabled(configured);
    updatesCard->addRow(automatic);
    auto* check = new orvane::PillButton(QString::fromStdString(orvane::Updates::menuTitle()));
    check->setObjectName("aboutCheck");
    check->setEnabled(configured);
    // The button is the context object, which ties the connection to the button's life but not to
    // that of `updates`.
    QObject::connect(check, &QAbstractButton::clicked, check, [&updates] { updates.checkForUpdates(); });
    auto* versionRow
        = new orvane::SettingRow(QStringLiteral("Версия ") + version, std::nullopt, std::nullopt, check);
    versionRow->setObjectName("aboutVersionRow");
    // Tagged with the bare word, without the number that the visible title carries, so the tag
    // stays the same from one version to the next.
    tag(versionRow, QStringLiteral("Версия"));
    updatesCard->addRow(versionRow);
    addWidget(updatesCard);
}

} // namespace lexora
