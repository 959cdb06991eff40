/*
 * Builds the consent alert, runs it modally and schedules it for later. askOnceIfNeeded decides at
 * once whether to ask; the delayed task then activates the application, asks, saves the answer and
 * lets the application return to the menu bar, in that order.
 */
#include "kit/system/ConsentQuestion.h"

#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/ReportsConsent.h"
#include "kit/system/AppWindows.h"
#include "kit/system/MainTasks.h"

#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace orvane::ReportsConsent {
namespace {

QString text(std::string_view key) { return QString::fromStdString(DiagnosticsTexts::localized(key)); }

} // namespace

QMessageBox* makeConsentAlert()
{
    // Made without a parent, so the caller owns it; askOnce holds it in a unique_ptr.
    auto* alert = new QMessageBox;
    alert->setIcon(QMessageBox::Question);
    alert->setWindowTitle(QString::fromStdString(onboardingTitle()));
    alert->setText(QString::fromStdString(onboardingTitle() + "?"));
    alert->setInformativeText(
        QString::fromStdString(explanation()) + " " + text("You can change this in Settings."));
    QPushButton* send = alert->addButton(text("Send Reports"), QMessageBox::AcceptRole);
    alert->addButton(text("Not Now"), QMessageBox::RejectRole);
    alert->setDefaultButton(send);
    return alert;
}

bool askOnce()
{
    std::unique_ptr<QMessageBox> alert(makeConsentAlert());
    // On an empty list value(0) gives null instead of failing, and the answer is then false.
    QAbstractButton* send = alert->buttons().value(0);
    // The alert comes up in front and takes the focus; the caller has activated the application.
    alert->show();
    alert->raise();
    alert->activateWindow();
    alert->exec();
    // Escape or closing the alert counts as a refusal, since neither clicks the send button.
    return send && alert->clickedButton() == send;
}

bool askOnceIfNeeded(bool onboardingFinished, bool alreadyAsked, std::chrono::milliseconds after,
    std::function<void(bool)> save)
{
    if (!ErrorReporter::isConfigured() || !onboardingFinished || alreadyAsked)
        return false;
    runAfter(after, [save = std::move(save)] {
        AppWindows::activate(nullptr, [save] {
            // Blocks until the alert is closed, so the answer is saved before the application may
            // leave the front.
            bool answer = askOnce();
            if (save)
                save(answer);
            AppWindows::returnToMenuBarIfIdle();
        });
    });
    return true;
}

} // namespace orvane::ReportsConsent
