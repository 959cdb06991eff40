/*
 * Drives the onboarding window with real clicks and key presses and checks both directions: the
 * footer and step rows follow the flow, and input on them moves the flow. The fixture's page holds
 * a line edit, and separate counters for finishing and for Return in the field show which widget
 * acted on a key. Tests that send keys need an active window, so the shell is shown and waited for
 * first.
 */
#include "kit/settings_ui/OnboardingShell.h"

#include "kit/settings_ui/OnboardingBullet.h"
#include "kit/settings_ui/OnboardingFlow.h"
#include "kit/settings_ui/OnboardingNextButton.h"
#include "kit/settings_ui/OnboardingPage.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingsTexts.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using orvane::OnboardingFlow;
using orvane::OnboardingShell;
using orvane::OnboardingStep;
namespace texts = orvane::SettingsTexts;

namespace {

class OnboardingShellTest : public ::testing::Test {
protected:
    OnboardingShellTest() { platform::installUserDefaults(&defaults); }
    ~OnboardingShellTest() override
    {
        // The shell is taken down while the defaults are still installed, and only then is the
        // pointer to them withdrawn.
        shell.reset();
        platform::installUserDefaults(nullptr);
    }

    // Titles repeat after five, so any count is valid.
    static std::vector<OnboardingStep> steps(int count)
    {
        const char* titles[] = {"Привет", "Доступ", "Ключ", "Клавиши", "Готово"};
        std::vector<OnboardingStep> out;
        for (int i = 0; i < count; ++i)
            out.push_back({titles[i % 5], "star", 0x34C759});
        return out;
    }

    // A shell over `flow` whose page holds a single-line field.
    void open(OnboardingFlow& flow)
    {
        auto* page = new orvane::OnboardingPage(QStringLiteral("Ключ API"), QStringLiteral("Вставьте ключ"));
        field = new QLineEdit;
        page->addWidget(field);
        page->addWidget(new orvane::OnboardingBullet(
            "key", Qt::blue, QStringLiteral("Ключ хранится в хранилище паролей")));
        QObject::connect(field, &QLineEdit::returnPressed, [this] { ++fieldReturns; });
        shell = std::make_unique<OnboardingShell>(
            flow, [this] { ++finishes; }, page);
        orvane::SettingsStyle::applyTo(shell.get());
        shell->show();
        QApplication::setActiveWindow(shell.get());
        // Focus and key delivery depend on the window being active, and activation arrives through
        // the event loop, so it has to be awaited before a test sends keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    }
    QString next() const { return shell->defaultButton()->text(); }

    platform::sim::MemoryUserDefaults defaults;
    std::unique_ptr<OnboardingShell> shell;
    QLineEdit* field = nullptr;
    int finishes = 0;
    int fieldReturns = 0;
};

} // namespace

TEST(SettingsTexts, StepCounterTakesBothNumbers)
{
    EXPECT_EQ(texts::stepCounter(1, 5, "ru"), "Шаг 1 из 5");
    EXPECT_EQ(texts::stepCounter(12, 30, "en"), "Step 12 of 30");
    // A count of zero is formatted as it is; the shell relies on this when its list is empty.
    EXPECT_EQ(texts::stepCounter(1, 0, "ru"), "Шаг 1 из 0");
    EXPECT_EQ(texts::localized("Open Settings", "ru"), "Открыть настройки");
    // A key without a translation comes back unchanged, so a gap in the table shows the key's own
    // text and not a blank.
    EXPECT_EQ(texts::localized("Unknown key", "ru"), "Unknown key");
}

TEST_F(OnboardingShellTest, FooterFollowsTheStep)
{
    OnboardingFlow flow(steps(5));
    open(flow);
    EXPECT_EQ(shell->size(), QSize(780, 560));
    EXPECT_FALSE(shell->backButton()->isVisible());
    // The flow counts from 0 and the footer from 1: index 0 reads as step 1 of 5, and index 2
    // below as step 3.
    EXPECT_EQ(shell->counter()->text().toStdString(), texts::stepCounter(1, 5));
    EXPECT_EQ(next().toStdString(), texts::localized("Next"));

    flow.go(2);
    test::saveLook(shell.get(), QStringLiteral("onboarding"));
    EXPECT_TRUE(shell->backButton()->isVisible());
    EXPECT_EQ(shell->counter()->text().toStdString(), texts::stepCounter(3, 5));
    QTest::mouseClick(shell->backButton(), Qt::LeftButton);
    EXPECT_EQ(flow.index(), 1);
    EXPECT_EQ(flow.furthest(), 2);

    // A refusing policy hides Back instead of greying it out. The check is made on step 2, where
    // Back was visible before the policy was set.
    flow.canGoBack = [](int) { return false; };
    flow.go(2);
    EXPECT_FALSE(shell->backButton()->isVisible());

    flow.go(4);
    EXPECT_EQ(next().toStdString(), texts::localized("Done"));
}

TEST_F(OnboardingShellTest, ReturnIsRoutedToTheDefaultButtonUnlessAFieldHasIt)
{
    OnboardingFlow flow(steps(3), std::string("onboarding.step"));
    open(flow);
    // With the focus on the shell and not on the line edit, no field claims the key.
    shell->setFocus();
    QTest::keyClick(shell.get(), Qt::Key_Return);
    EXPECT_EQ(flow.index(), 1) << "Return is Next";

    field->setFocus();
    // One press must not do two things: the field's own counter goes up while the index stays at
    // 1.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(flow.index(), 1) << "the field keeps its Return";
    EXPECT_EQ(fieldReturns, 1);

    shell->setFocus();
    // Key_Enter is the keypad's key and has to act like Return: it moves the flow from 1 to 2, the
    // last of three steps.
    QTest::keyClick(shell.get(), Qt::Key_Enter);
    EXPECT_EQ(flow.index(), 2);
    EXPECT_EQ(defaults.value("onboarding.step"), base::Json(2));
    // On the last step the same key runs the finish callback instead of moving: the index stays 2
    // and the stored step is removed.
    QTest::keyClick(shell.get(), Qt::Key_Return);
    EXPECT_EQ(finishes, 1) << "Return is Done on the last step";
    EXPECT_EQ(flow.index(), 2);
    EXPECT_FALSE(defaults.value("onboarding.step")) << "Done forgets the stored step";
}

TEST_F(OnboardingShellTest, NextIsDisabledWhenTheNextStepIsClosed)
{
    OnboardingFlow flow(steps(5), std::nullopt, 3);
    // Starting at 3 and going back to 1 leaves step 2 reached, so its row and Next can be disabled
    // only by canOpen.
    flow.go(1);
    flow.canOpen = [](int step) { return step != 2; };
    open(flow);
    EXPECT_FALSE(shell->defaultButton()->isEnabled());
    EXPECT_FALSE(shell->stepRows()[2]->isEnabled()) << "reached before, closed now";
    shell->setFocus();
    // Return works through the default button, so a disabled Next must stop the key as well as a
    // click.
    QTest::keyClick(shell.get(), Qt::Key_Return);
    EXPECT_EQ(flow.index(), 1);
}

TEST_F(OnboardingShellTest, StepRowsShowHowFarTheUserGot)
{
    OnboardingFlow flow(steps(5));
    open(flow);
    flow.go(3);
    flow.go(1);
    struct Row {
        bool reached;
        bool current;
        bool check;
        bool enabled;
    };
    // With the furthest step 3 and the current one 1, a check mark stands only on step 0, which
    // lies before the current one. Steps 2 and 3 were reached but lie ahead, so they can be
    // clicked yet carry no mark; step 4 was never reached and is disabled.
    const Row expected[] = {
        {true, false, true, true},
        {true, true, false, true},
        {true, false, false, true},
        {true, false, false, true},
        {false, false, false, false},
    };
    for (int i = 0; i < 5; ++i) {
        auto* row = shell->stepRows()[size_t(i)];
        EXPECT_EQ(row->isReached(), expected[i].reached) << i;
        EXPECT_EQ(row->isCurrent(), expected[i].current) << i;
        EXPECT_EQ(row->showsCheckmark(), expected[i].check) << i;
        EXPECT_EQ(row->isEnabled(), expected[i].enabled) << i;
    }
    QTest::mouseClick(shell->stepRows()[3], Qt::LeftButton);
    EXPECT_EQ(flow.index(), 3);

    // Restarting takes the furthest step back to 0, so every row after the first closes again.
    flow.restart();
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(shell->stepRows()[size_t(i)]->isEnabled()) << i;
}

TEST_F(OnboardingShellTest, EmptyListCountsOneOfZero)
{
    OnboardingFlow flow(steps(0));
    open(flow);
    EXPECT_TRUE(shell->stepRows().empty());
    EXPECT_EQ(shell->counter()->text().toStdString(), texts::stepCounter(1, 0));
    EXPECT_EQ(next().toStdString(), texts::localized("Next"));
    EXPECT_TRUE(shell->defaultButton()->isEnabled());
    // Next stays enabled on an empty list, but a click neither moves nor finishes, because no step
    // counts as the last.
    QTest::mouseClick(shell->defaultButton(), Qt::LeftButton);
    EXPECT_EQ(flow.index(), 0);
    EXPECT_EQ(finishes, 0);
}

// The owner replaces the page whose field had the focus: Return still reaches Next, as a key
// of the window, not only when sent to the shell.
TEST_F(OnboardingShellTest, ReturnReachesNextAfterThePageWithTheFocusWent)
{
    OnboardingFlow flow(steps(3));
    QWidget host;
    auto* page = new QLineEdit;
    auto* inner = new OnboardingShell(
        flow, [this] { ++finishes; }, page);
    auto* layout = new QVBoxLayout(&host);
    // Here the shell is a child inside another window, so Return reaches it only if that window
    // routes the key to something within the shell.
    layout->addWidget(inner);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    page->setFocus();

    flow.go(1);
    inner->setContent(new orvane::OnboardingPage(QStringLiteral("Доступ"), QStringLiteral("Разрешите")));
    // Deferred deletions wait for the event loop, so they are run by hand here; a replaced page
    // still waiting to be deleted could otherwise hold the focus and hide the problem.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QApplication::focusWidget()) << "no widget takes the keys";
    // The key goes to the native window, so Qt picks the receiver by focus as it does for a real
    // key press.
    QTest::keyClick(host.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(flow.index(), 2);
}
