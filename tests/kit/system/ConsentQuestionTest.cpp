/*
 * Tests the question that asks for consent to send reports: the alert's contents, the blocking
 * form and the delayed form. The alert runs modally, so a test schedules its answer first and the
 * click arrives from inside the alert's own event loop. The delayed form also passes through the
 * window-mode switch, which has to end in the mode the open windows call for.
 */
#include "kit/system/ConsentQuestion.h"

#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/ReportsConsent.h"
#include "kit/system/AppWindows.h"
#include "tests/kit/system/SystemFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace std::chrono_literals;
namespace ReportsConsent = orvane::ReportsConsent;
namespace AppWindows = orvane::AppWindows;

namespace {

// Fixes the locale, because the assertions and the button lookup compare Russian texts.
class ConsentQuestionTest : public test::SystemTest {
protected:
    ConsentQuestionTest() { setenv("LC_ALL", "ru_RU.UTF-8", 1); }
    ~ConsentQuestionTest() override { unsetenv("LC_ALL"); }

    // Clicks the button with `text` on the alert once it runs; records what the alert showed.
    void answerWith(const QString& text)
    {
        QTimer::singleShot(0, [this, text] {
            // The cast gives null when no message box is modal; the callback then leaves without
            // clicking and is not repeated.
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!alert)
                return;
            shownText = alert->text();
            for (QAbstractButton* button : alert->buttons()) {
                buttonTexts << button->text();
                if (button->text() == text)
                    button->click();
            }
        });
    }

    QString shownText;
    QStringList buttonTexts;
};

} // namespace

TEST_F(ConsentQuestionTest, AlertAsksWithSendReportsAsTheDefaultThenNotNow)
{
    // The caller owns the returned alert.
    std::unique_ptr<QMessageBox> alert(ReportsConsent::makeConsentAlert());
    ASSERT_EQ(alert->buttons().size(), 2);
    EXPECT_EQ(alert->buttons()[0]->text(), "Отправлять отчёты");
    EXPECT_EQ(alert->buttons()[1]->text(), "Не сейчас");
    EXPECT_EQ(alert->defaultButton(), alert->buttons()[0]);
    EXPECT_TRUE(alert->text().endsWith("?"));
    EXPECT_TRUE(alert->informativeText().endsWith("Это можно изменить в Настройках."));
    if (const char* dir = std::getenv("LEXORA_SNAPSHOT_DIR")) {
        alert->show();
        alert->grab().save(QString(dir) + "/consent-alert.png");
    }
}

TEST_F(ConsentQuestionTest, AskOnceAnswersWhichButtonWasChosen)
{
    answerWith("Отправлять отчёты");
    EXPECT_TRUE(ReportsConsent::askOnce());
    answerWith("Не сейчас");
    EXPECT_FALSE(ReportsConsent::askOnce());
}

TEST_F(ConsentQuestionTest, NothingIsAskedWithoutAnEndpointAfterOnboardingOrASecondTime)
{
    bool saved = false;
    auto save = [&](bool) { saved = true; };
    // Refused for want of an endpoint, so it has to run before configure(); the next test shows
    // the same flags accepted once an endpoint is set.
    EXPECT_FALSE(ReportsConsent::askOnceIfNeeded(true, false, 2s, save));
    orvane::ErrorReporter::configure("https://key@reports.example/1");
    EXPECT_FALSE(ReportsConsent::askOnceIfNeeded(false, false, 2s, save));
    EXPECT_FALSE(ReportsConsent::askOnceIfNeeded(true, true, 2s, save));
    // Runs past the 2 s delay, so that a question scheduled in spite of the false results would
    // have come due.
    loop.advance(5s);
    EXPECT_FALSE(saved);
}

TEST_F(ConsentQuestionTest, AsksAfterTheDelaySavesTheAnswerAndReturnsToTheMenuBar)
{
    orvane::ErrorReporter::configure("https://key@reports.example/1");
    // An optional tells "no answer yet" from the answer false: EXPECT_FALSE below checks that it
    // is empty, EXPECT_EQ that it holds false.
    std::optional<bool> saved;
    EXPECT_TRUE(ReportsConsent::askOnceIfNeeded(true, false, 2s, [&](bool answer) { saved = answer; }));
    answerWith("Не сейчас");
    // One millisecond short of the 2 s delay: nothing may be saved and the mode may not have
    // changed yet.
    loop.advance(1999ms);
    EXPECT_FALSE(saved);
    EXPECT_EQ(AppWindows::activationPolicy().get(), orvane::ActivationPolicy::accessory);
    loop.advance(1s); // the delay, then the activation steps
    EXPECT_EQ(saved, false);
    EXPECT_EQ(shownText.toStdString(), orvane::ReportsConsent::onboardingTitle() + "?");
    EXPECT_EQ(AppWindows::activationPolicy().get(), orvane::ActivationPolicy::accessory);
}

TEST_F(ConsentQuestionTest, OrdinaryWindowOpenKeepsRegularModeAfterTheQuestion)
{
    orvane::ErrorReporter::configure("https://key@reports.example/1");
    QWidget settings;
    AppWindows::show(&settings);
    std::optional<bool> saved;
    ReportsConsent::askOnceIfNeeded(true, false, 2s, [&](bool answer) { saved = answer; });
    answerWith("Отправлять отчёты");
    loop.advance(3s);
    EXPECT_EQ(saved, true);
    // The return to the menu bar after the question yields to the open window; closing that window
    // is what ends regular mode here.
    EXPECT_EQ(AppWindows::activationPolicy().get(), orvane::ActivationPolicy::regular);
    settings.close();
    EXPECT_EQ(AppWindows::activationPolicy().get(), orvane::ActivationPolicy::accessory);
}
