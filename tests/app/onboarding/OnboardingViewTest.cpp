/*
 * Drives the first-run window through its steps and checks what each step shows, stores and leaves
 * alone. The fixture owns the OnboardingFlow that the view follows: flow.go picks the step, before
 * or after the view is opened, and the shell's content is then that step's page. Tests find the
 * controls on the page by object name, act on them, and read the outcome from the settings, the
 * key store or the fixture's own counters. Step 0 holds the consent, 1 the permissions, 2 the key,
 * 3 the hotkeys, and finishing is tested from step 4.
 */
#include "app/onboarding/OnboardingView.h"

#include "app/settings/KeyEditor.h"
#include "core/ai/AnthropicProvider.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/settings_ui/OnboardingFlow.h"
#include "kit/settings_ui/OnboardingShell.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/ToggleRow.h"
#include "tests/app/settings/PageTesting.h"
#include "tests/support/FocusLook.h"
#include "tests/support/ShownText.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLabel>
#include <QTest>

#include <algorithm>

using namespace lexora;

namespace {

class OnboardingViewTest : public test::PageTest {
protected:
    // The reporter is configured through static calls, so a test's endpoint would outlast it. The
    // destructor runs even when an ASSERT ends the test early.
    ~OnboardingViewTest() override { orvane::DiagnosticsTesting::resetDiagnostics(); }

    // The view's callbacks capture the fixture, so a view must be gone before the fixture is; the
    // tests keep it in a local variable for that.
    std::unique_ptr<OnboardingView> open()
    {
        return std::make_unique<OnboardingView>(
            *app, flow, [this] { ++finished; },
            SwitcherToggle{[this] { return switcherOn.get(); },
                [this](std::function<void()> changed) {
                    // Tells the view of changes made elsewhere too, which is how the switch can
                    // follow switcherOn when nobody clicks it.
                    return switcherOn.subscribe([changed](const bool&) { changed(); });
                },
                [this](bool on) { switcherOn.set(on); }},
            hotkeys, workspace);
    }
    // Asked anew on each call, so after flow.go it gives the page of the new step.
    static QWidget* page(const OnboardingView& view) { return view.shell()->content(); }
    // The ASSERT leaves only this helper, not the test that called it.
    static void type(const OnboardingView& view, const std::string& key)
    {
        auto* field = page(view)->findChild<QLineEdit*>("onboardingKey");
        ASSERT_TRUE(field);
        field->setText(QString::fromStdString(key));
        // QLineEdit::setText does not emit textEdited, which is for the user's own edits, so the
        // signal is sent by hand.
        Q_EMIT field->textEdited(field->text());
    }
    static QString keySubtitle(const OnboardingView& view)
    {
        auto* row = page(view)->findChild<orvane::SettingRow*>("onboardingKeyRow");
        // A missing row gives a null string, so the comparison in the test fails instead of the
        // test crashing.
        return row ? row->subtitleLabel()->text() : QString();
    }

    orvane::OnboardingFlow flow{OnboardingView::steps()};
    base::Observable<bool> switcherOn{false};
    int finished = 0;
};

} // namespace

TEST_F(OnboardingViewTest, ConsentIsGivenOnlyByTouchingTheSwitch)
{
    // touch is the state the user wants the switch in; nullopt means that the user leaves it
    // alone.
    struct Case {
        const char* name;
        bool configured;
        bool asked;
        bool stored;
        std::optional<bool> touch;
        bool rowShown;
        bool askedAfter;
        bool sendAfter;
    };
    // In the last case the switch starts on from the stored true, one click turns it off, and
    // sendErrorReports ends false while errorReportsAsked stays true. In the second, merely
    // showing the row must not count as having asked.
    const Case cases[] = {
        {"no endpoint", false, false, false, std::nullopt, false, false, false},
        {"never asked, untouched", true, false, false, std::nullopt, true, false, false},
        {"asked before, untouched", true, true, true, std::nullopt, true, true, true},
        {"never asked, turned on", true, false, false, true, true, true, true},
        {"asked before, turned off", true, true, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the endpoint of the case before; otherwise a case with configured false would
        // still show the row.
        orvane::DiagnosticsTesting::resetDiagnostics();
        if (c.configured)
            orvane::ErrorReporter::configure(server.url() + "/events");
        app->settings.errorReportsAsked.set(c.asked);
        app->settings.sendErrorReports.set(c.stored);
        flow.go(0);
        auto view = open();
        view->show();
        auto* row = page(*view)->findChild<orvane::ToggleRow*>("onboardingConsent");
        ASSERT_EQ(row != nullptr, c.rowShown);
        if (row) {
            EXPECT_EQ(row->isOn(), c.stored) << "the switch shows the stored value";
            // A click flips the switch, so it is made only when the wanted state differs from the
            // shown one.
            if (c.touch && *c.touch != row->isOn())
                row->toggle()->click();
        }
        EXPECT_EQ(app->settings.errorReportsAsked.get(), c.askedAfter);
        EXPECT_EQ(app->settings.sendErrorReports.get(), c.sendAfter);
    }
}

TEST_F(OnboardingViewTest, TheFirstDisplayRefreshesThePermissions)
{
    auto view = open();
    // Counted after the view is built, so reads made by the constructor cannot satisfy the check.
    const int before = access.reads[platform::Privacy::accessibility];
    view->show();
    EXPECT_GT(access.reads[platform::Privacy::accessibility], before);
}

TEST_F(OnboardingViewTest, SavingTheKeyReportsTheRealOutcome)
{
    struct Case {
        const char* name;
        std::string typed;
        bool storeFails;
        std::string model;
        bool saved;
        QString subtitle;
        std::string stored;
        std::string modelAfter;
    };
    // The typed key is compared without the blanks around it: " sk-old " equals the stored key and
    // saves nothing. A newly saved key replaces the on-device model by the provider's default but
    // leaves "claude-x" as it is, and a refused write changes neither key nor model.
    const Case cases[] = {
        {"blank changes nothing", " \t", false, "apple-on-device", false, OnboardingView::kKeyHint, "sk-old",
            "apple-on-device"},
        {"unchanged", " sk-old ", false, "apple-on-device", false, OnboardingView::kKeyHint, "sk-old",
            "apple-on-device"},
        {"new key leaves the on-device model", "sk-new\n", false, "apple-on-device", true,
            OnboardingView::kKeySaved, "sk-new", AnthropicProvider::defaultModel},
        {"new key keeps another model", "sk-new", false, "claude-x", true, OnboardingView::kKeySaved,
            "sk-new", "claude-x"},
        {"refused write", "sk-new", true, "apple-on-device", false, KeyEditor::kFailed, "sk-old",
            "apple-on-device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Failing is switched off first so that the old key can be written, whatever the case
        // before left set, and only then is the case's own setting applied.
        secrets.failStores(false);
        ASSERT_TRUE(Keychain::write(AppModel::kKeyAccount, "sk-old"));
        secrets.failStores(c.storeFails);
        app->settings.model.set(c.model);
        flow.go(2);
        auto view = open();
        type(*view, c.typed);
        page(*view)->findChild<orvane::PillButton*>("onboardingSaveKey")->click();
        EXPECT_EQ(view->keySaved(), c.saved);
        EXPECT_EQ(keySubtitle(*view), c.subtitle);
        EXPECT_EQ(storedKey(), c.stored);
        EXPECT_EQ(app->settings.model.get(), c.modelAfter);
    }
}

TEST_F(OnboardingViewTest, SaveIsOffForAFieldOfSpaces)
{
    flow.go(2);
    auto view = open();
    type(*view, " \t ");
    EXPECT_FALSE(page(*view)->findChild<orvane::PillButton*>("onboardingSaveKey")->isEnabled());
    // One character among the blanks is enough to enable the button.
    type(*view, " k ");
    EXPECT_TRUE(page(*view)->findChild<orvane::PillButton*>("onboardingSaveKey")->isEnabled());
}

TEST_F(OnboardingViewTest, LeavingTheKeyStepSavesTheKeyButClosingDoesNot)
{
    flow.go(2);
    {
        // The view is destroyed at the end of this block while still on the key step, which stands
        // for closing the window.
        auto view = open();
        type(*view, "sk-closed");
    }
    EXPECT_EQ(storedKey(), "<none>");
    auto view = open();
    type(*view, "sk-moved");
    // The step changes while the view is open, and that is what triggers the save.
    flow.go(3);
    EXPECT_EQ(storedKey(), "sk-moved");
    EXPECT_EQ(page(*view)->objectName(), "onboardingPage3");
}

TEST_F(OnboardingViewTest, FinishingMarksTheFirstRunDoneEvenWithoutAKey)
{
    flow.go(4);
    auto view = open();
    // Called directly, without a button; the fixture's callback must run exactly once.
    view->finish();
    EXPECT_TRUE(app->settings.onboardingFinished.get());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(storedKey(), "<none>");
}

TEST_F(OnboardingViewTest, TheHotkeyStepOffersTheSwitcherAndBringsBackTheSample)
{
    flow.go(3);
    auto view = open();
    auto* test = page(*view)->findChild<QPlainTextEdit*>("onboardingTestField");
    ASSERT_TRUE(test);
    EXPECT_EQ(test->toPlainText(), OnboardingView::kSampleText);
    test->clear();
    auto* switcher = page(*view)->findChild<orvane::ToggleRow*>("onboardingSwitcher");
    switcher->toggle()->click();
    EXPECT_TRUE(switcherOn.get());
    // Changed behind the view's back: the switch has to follow through its subscription.
    switcherOn.set(false);
    EXPECT_FALSE(switcher->isOn());
    flow.go(2);
    flow.go(3);
    // The field is looked up again because the pointer from before may belong to the page that was
    // left.
    EXPECT_EQ(page(*view)->findChild<QPlainTextEdit*>("onboardingTestField")->toPlainText(),
        OnboardingView::kSampleText);
}

// The buttons and the link of every step show that they have the keyboard: «Далее» and
// «Разрешить» on their accent fill, «Получить ключ»; the window's frame, which shows nothing, is
// no Tab stop.
TEST_F(OnboardingViewTest, EveryButtonOfEveryStepShowsItsFocus)
{
    auto view = open();
    view->show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    size_t checked = 0;
    for (int step = 0; step < int(OnboardingView::steps().size()); ++step) {
        SCOPED_TRACE(OnboardingView::steps()[size_t(step)].title);
        flow.go(step);
        // processEvents alone does not carry out deleteLater, so widgets of the step before could
        // still stand in the focus chain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        std::vector<QWidget*> stops;
        // The focus chain is a ring, so the walk ends when it comes back to the view.
        for (QWidget* widget = view->nextInFocusChain(); widget != view.get(); widget = widget->nextInFocusChain())
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(view.get()) && widget->isEnabled())
                stops.push_back(widget);
        EXPECT_EQ(std::ranges::count(stops, view->shell()), 0) << "the frame is a Tab stop";
        for (QWidget* stop : stops) {
            // Text fields and other stops are passed over; a link is a QLabel.
            if (!dynamic_cast<orvane::PillButton*>(stop) && !qobject_cast<QLabel*>(stop))
                continue;
            const QString name = QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name);
            SCOPED_TRACE(std::string(stop->metaObject()->className()) + " «" + name.toStdString() + "»");
            ++checked;
            const test::FocusLook look = test::focusLook(stop);
            EXPECT_TRUE(look.isVisible()) << look.changedPixels << " pixels change, " << look.neededPixels
                                          << " needed";
        }
    }
    // Guards against a walk that finds no buttons and so passes without checking anything.
    EXPECT_GT(checked, 3u);
}

// Return in the key field saves the key and leaves the field where it was, with the focus: the
// page is not rebuilt under the user, neither by the save nor by the model it changes.
TEST_F(OnboardingViewTest, ReturnSavesTheKeyAndTheFieldKeepsTheFocus)
{
    // Starts on the on-device model so that the save changes the model too, the second event that
    // could rebuild the page.
    app->settings.model.set(SettingsStore::kOnDeviceModelID);
    flow.go(2);
    auto view = open();
    view->show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* field = page(*view)->findChild<QLineEdit*>("onboardingKey");
    auto* shownPage = page(*view);
    field->setFocus();
    type(*view, "sk-typed");
    // Sent to the window and not to the field, so Return takes the way of a real key press through
    // the focus widget. That needs the active window and the focus set above.
    QTest::keyClick(view->windowHandle(), Qt::Key_Return);
    // Carries out pending deletions. From here field and shownPage are only compared, never
    // followed, so a rebuilt page would show as a failed check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(storedKey(), "sk-typed");
    EXPECT_EQ(app->settings.model.get(), AnthropicProvider::defaultModel);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(keySubtitle(*view), OnboardingView::kKeySaved);
    EXPECT_EQ(page(*view), shownPage);
}

TEST_F(OnboardingViewTest, AnUnreadableStoreIsSaidOnTheKeyStep)
{
    ASSERT_TRUE(Keychain::write(AppModel::kKeyAccount, "sk-old"));
    secrets.failLookups(true);
    flow.go(2);
    auto view = open();
    EXPECT_EQ(keySubtitle(*view), KeyEditor::kReadFailed);
    // Lookups still fail while the step is left, so the blank field must not be taken for a wish
    // to erase the key. They are restored only to read the key back.
    flow.go(3);
    secrets.failLookups(false);
    EXPECT_EQ(storedKey(), "sk-old") << "leaving the step with the blank field keeps the key";
}

TEST_F(OnboardingViewTest, NoStepSpeaksOfAModelThisSystemLacks)
{
    auto view = open();
    for (int step = 0; step < int(flow.steps().size()); ++step) {
        SCOPED_TRACE(step);
        flow.go(step);
        // Runs over every text shown on the step, so a new label is covered without touching the
        // test.
        for (const std::string& text : test::shownTexts(*view)) {
            EXPECT_EQ(test::otherPlatformNames(text), std::vector<std::string>()) << text;
            EXPECT_EQ(text.find("на устройстве"), std::string::npos) << text;
        }
    }
    EXPECT_FALSE(view->findChild<QWidget*>("onboardingUseOnDevice"));
}

TEST_F(OnboardingViewTest, ThePermissionStepSaysEarlierProgramsNeedARestart)
{
    flow.go(1);
    auto view = open();
    const auto texts = test::shownTexts(*view);
    // One text that contains the phrase is enough; its place on the page does not matter.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
        [](const std::string& text) { return text.find("после перезапуска") != std::string::npos; }));
}
