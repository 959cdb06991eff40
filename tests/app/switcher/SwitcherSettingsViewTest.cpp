/*
 * Runs the switcher's settings page against a real SwitcherModule whose engine is faked, and
 * checks which tabs, cards and rows it shows, what they say and what using them stores. Changes
 * travel both ways: a test alters the module and reads the page, or works a control on the page
 * and reads the module's settings. Cards are found by object name and rows by their visible title,
 * so the Russian texts here are lookup keys as well as expectations. After a change the tests
 * mostly look cards and rows up again rather than keep old pointers; the focus and held-button
 * test keeps them on purpose.
 */
#include "app/switcher/SwitcherSettingsView.h"

#include "app/switcher/AppRulesSection.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/WordListsSection.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SettingsSwitch.h"
#include "kit/settings_ui/ToggleRow.h"
#include "platform/windows/sim/SimApplicationList.h"
#include "tests/support/MainLoopFixture.h"

#include "tests/support/WidgetsOfType.h"
#include <QAbstractButton>
#include <QApplication>
#include <QStyleOptionSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using lexora::SwitcherModule;
using lexora::SwitcherSettings;
using lexora::SwitcherSettingsView;
using Tab = SwitcherSettingsView::Tab;
using Choice = SwitcherSettingsView::AutoModeChoice;

// The module's engine as far as the page can tell: whether a start gets the
// keyboard.
class FakeEngine final : public SwitcherModule::RunningSwitcher {
public:
    explicit FakeEngine(bool starts)
        : starts_(starts)
    {
    }
    // The answer is fixed when the engine is made, so changing the fixture's engineStarts affects
    // just the engines made afterwards.
    bool start() override { return starts_; }
    void stop() override { }
    void updateGate() override { }
    void dropFixer() override { }
    // The return type is a reference and there is no fixer to refer to, so a call from the page's
    // path ends the test with an exception.
    const lexora::LayoutFixer& makeFixer() override { throw std::logic_error("not used by the page"); }
    void manualConvert(lexora::ManualScope) override { }
    bool undoLast(bool) override { return false; }

private:
    bool starts_;
};

// Gives every test its own module, switched off at first, so a test that needs the tabs or their
// cards calls setEnabled(true) itself.
class SwitcherSettingsViewTest : public test::MainLoopTest {
protected:
    SwitcherSettingsViewTest()
    {
        SwitcherModule::Services services;
        // Both lambdas capture the fixture and read its fields when called, which lets a test
        // change engineStarts or secureOwner long after the module was built.
        services.makeSwitcher
            = [this](SwitcherModule&) { return std::make_unique<FakeEngine>(engineStarts); };
        services.secureInputOwner = [this] { return secureOwner; };
        module = std::make_unique<SwitcherModule>(std::move(services));
    }

    // The caller owns the page. It is shown at once with a fixed size, and as a local of the test
    // it goes away before the fixture's module and application list.
    std::unique_ptr<SwitcherSettingsView> page()
    {
        auto made = std::make_unique<SwitcherSettingsView>(
            *module, nullptr,
            [](const lexora::HotkeyTarget& target) {
                // A plain label stands in for the hotkey field. It carries the target's key as
                // text and a known object name, so a test can see which hotkeys the page asked for
                // and in what order.
                auto* field = new QLabel(QString::fromStdString(target.key()));
                field->setObjectName("hotkeyField");
                return field;
            },
            applications);
        made->resize(800, 700);
        made->show();
        return made;
    }

    // Keeps the order of cards(), so comparing the result checks the order on the page as well as
    // the set of cards.
    static QStringList cardNames(const SwitcherSettingsView& view)
    {
        QStringList out;
        for (auto* card : view.cards())
            out << card->objectName();
        return out;
    }

    static QStringList rowTitles(orvane::SettingsCard* card)
    {
        QStringList out;
        for (auto* row : test::widgetsOf<orvane::SettingRow>(card))
            out << row->titleLabel()->text();
        return out;
    }

    static orvane::SettingsCard* card(const SwitcherSettingsView& view, const QString& name)
    {
        for (auto* shown : view.cards())
            if (shown->objectName() == name)
                return shown;
        return nullptr;
    }

    // Gives null when no row has exactly this title; tests use that to check that a row has gone.
    static orvane::SettingRow* row(orvane::SettingsCard* card, const QString& title)
    {
        for (auto* row : test::widgetsOf<orvane::SettingRow>(card))
            if (row->titleLabel()->text() == title)
                return row;
        return nullptr;
    }

    // A missing row and a row without a warning label both read as no text, so a caller that must
    // tell them apart has to check the row first.
    static QString warning(orvane::SettingRow* row)
    {
        return row && row->warningLabel() ? row->warningLabel()->text() : QString();
    }

    // Changes a copy and hands it back whole through setSettings, so fields the callback leaves
    // alone keep their values and an open page meets the change as one made outside it.
    void edit(const std::function<void(SwitcherSettings&)>& change)
    {
        SwitcherSettings settings = module->settings();
        change(settings);
        module->setSettings(settings);
    }

    // The module is declared last and so destroyed first, while the fields its service lambdas
    // read still exist.
    bool engineStarts = true;
    std::optional<std::string> secureOwner;
    platform::sim::SimApplicationList applications;
    std::unique_ptr<SwitcherModule> module;
};

} // namespace

TEST_F(SwitcherSettingsViewTest, TabsShowOnlyWhileTheSwitcherIsOn)
{
    auto view = page();
    // isVisibleTo asks about the bar relative to the page, so the answer does not depend on
    // whether the window itself is on screen.
    EXPECT_FALSE(view->tabBar()->isVisibleTo(view.get()));
    EXPECT_EQ(cardNames(*view), QStringList{"statusCard"});

    module->setEnabled(true);
    EXPECT_TRUE(view->tabBar()->isVisibleTo(view.get()));
    EXPECT_EQ(cardNames(*view), (QStringList{"statusCard", "manualCard", "afterCard"}));

    view->setTab(Tab::auto_);
    EXPECT_EQ(cardNames(*view), (QStringList{"autoCard", "layoutsCard", "tuningCard"}));

    // Turned off elsewhere: the status card alone; back on, the tab chosen
    // before.
    module->setEnabled(false);
    EXPECT_EQ(cardNames(*view), QStringList{"statusCard"});
    EXPECT_FALSE(view->tabBar()->isVisibleTo(view.get()));
    module->setEnabled(true);
    EXPECT_EQ(view->tab(), Tab::auto_);
    EXPECT_EQ(cardNames(*view), (QStringList{"autoCard", "layoutsCard", "tuningCard"}));

    view->setTab(Tab::apps);
    // These two tabs hold a single card each, compared by pointer with the page's own accessor
    // instead of by object name.
    EXPECT_EQ(view->cards(), std::vector<orvane::SettingsCard*>{view->appRules()});
    view->setTab(Tab::words);
    EXPECT_EQ(view->cards(), std::vector<orvane::SettingsCard*>{view->wordLists()});

    // The first page stands on the words tab at this point, so a tab remembered outside the page
    // would show up in the second one.
    EXPECT_EQ(page()->tab(), Tab::main) << "a new page starts on the main tab";
}

TEST_F(SwitcherSettingsViewTest, StatusCardShowsTheProblemAndSecureInput)
{
    auto view = page();
    // The problem and the secure input are both set while the switcher is off: the problem gets
    // its row without a retry button, the secure input gets none.
    module->reportProblem("Нет доступа");
    secureOwner = "Terminal";
    module->updateSecureInput();
    auto* status = card(*view, "statusCard");
    EXPECT_EQ(rowTitles(status), (QStringList{"Переключатель раскладки", "Не запустился"}))
        << "no secure-input row while off";
    EXPECT_EQ(warning(row(status, "Не запустился")), "Нет доступа");
    EXPECT_EQ(row(status, "Не запустился")->control(), nullptr) << "no retry while off";

    // Set before setEnabled, because the factory reads the flag when it makes the engine; the
    // failed start is what leaves kAccessProblem in the row.
    engineStarts = false;
    module->setEnabled(true);
    module->updateSecureInput();
    status = card(*view, "statusCard");
    auto* problem = row(status, "Не запустился");
    ASSERT_TRUE(problem);
    EXPECT_EQ(warning(problem), SwitcherModule::kAccessProblem);
    auto* retry = qobject_cast<QAbstractButton*>(problem->control());
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->text(), "Попробовать снова");
    // Turned back before the click, so that the start the button asks for can succeed and clear
    // the problem.
    engineStarts = true;
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(module->problem(), std::nullopt);

    struct Case {
        std::optional<std::string> owner;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"Terminal",
            "Сейчас включён защищённый ввод (Terminal) — пока он "
            "включён, система скрывает нажатия клавиш, "
            "исправление не работает."},
        {"",
            "Сейчас включён защищённый ввод — пока он включён, система скрывает "
            "нажатия клавиш, исправление "
            "не "
            "работает."},
        {std::nullopt, ""},
    };
    for (const auto& [owner, expected] : cases) {
        // The service merely reports secureOwner when asked, so updateSecureInput has to follow
        // for the module to notice the new owner.
        secureOwner = owner;
        module->updateSecureInput();
        EXPECT_EQ(warning(row(card(*view, "statusCard"), "Защищённый ввод")), expected);
    }

    // 45 differs from the default of 30, so the subtitle passes only if it takes the number from
    // the settings.
    edit([](SwitcherSettings& s) { s.idleResetSeconds = 45; });
    auto* toggle = row(card(*view, "statusCard"), "Переключатель раскладки");
    EXPECT_TRUE(toggle->subtitleLabel()->text().endsWith(
        "забывается через 45 с без набора и никуда не отправляется"));
}

TEST_F(SwitcherSettingsViewTest, AutoModeMapsOntoTwoFields)
{
    struct Case {
        bool autoEnabled;
        lexora::AutoAction action;
        Choice expected;
    };
    // With autoEnabled false the choice is off even though the action still says warn; the action
    // counts only while automatic mode is on.
    for (auto [enabled, action, expected] : {Case{true, lexora::AutoAction::correct, Choice::correct},
             Case{true, lexora::AutoAction::warn, Choice::warn},
             Case{false, lexora::AutoAction::warn, Choice::off}}) {
        SwitcherSettings settings;
        settings.autoEnabled = enabled;
        settings.autoAction = action;
        EXPECT_EQ(SwitcherSettingsView::autoMode(settings), expected);
    }
    SwitcherSettings warning;
    warning.autoAction = lexora::AutoAction::warn;
    // Turning off is one step that touches autoEnabled alone. The kept action is what lets the
    // warning mode return when automatic mode is switched on again.
    auto off = SwitcherSettingsView::autoModeSteps(warning, Choice::off);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_FALSE(off[0].autoEnabled);
    EXPECT_EQ(off[0].autoAction, lexora::AutoAction::warn) << "the action stays as it was";
    warning.autoEnabled = false;
    // Starting from off with warn stored, the first step gives on with warn and the second changes
    // the action to correct. The steps are whole settings to be applied in order.
    auto correct = SwitcherSettingsView::autoModeSteps(warning, Choice::correct);
    ASSERT_EQ(correct.size(), 2u) << "two separate assignments";
    EXPECT_TRUE(correct[0].autoEnabled);
    EXPECT_EQ(correct[0].autoAction, lexora::AutoAction::warn);
    EXPECT_EQ(correct[1].autoAction, lexora::AutoAction::correct);
}

TEST_F(SwitcherSettingsViewTest, AutoCardRowsComeAndGoWithTheMode)
{
    module->setEnabled(true);
    auto view = page();
    view->setTab(Tab::auto_);
    // Rows common to all three modes, off included. The tuning rows below need automatic mode on,
    // and the correcting and warning rows belong to one mode each.
    const QStringList always = {"Вкл/выкл автоисправление", "Отменить последнее исправление", "Пауза"};
    const QStringList tuned = {"Уверенность", "Не трогать короткие слова",
        "Короткие слова исправлять вместе со следующим («f yt pyf» → «а не "
        "знаю»)",
        "Сверяться с системным словарём (точнее на редких словах)"};
    const QStringList correcting = {"Backspace сразу после исправления — отменить его",
        "Слово, исправление которого отменил дважды, больше не трогать"};
    const QStringList warningRows
        = {"Подсказка у курсора с исправлением по клику («ghbdtn → привет»)", "Звук при предупреждении"};
    const QString mode = "Слово набрано не в той раскладке";

    auto* autoCard = card(*view, "autoCard");
    EXPECT_EQ(rowTitles(autoCard),
        QStringList{mode} + tuned + correcting + QStringList{"Забывать набранное без набора"} + always);
    EXPECT_EQ(row(autoCard, "Уверенность")->subtitleLabel()->text(),
        "Только явные случаи: в другой раскладке получается слово из "
        "словаря, а набранное — бессмыслица. "
        "Рекомендуется.");

    // Runs the picker's callback directly, without opening a menu. The indexes are 0 for correct,
    // 1 for warn and 2 for off.
    test::widgetsOf<orvane::MenuPicker>(row(autoCard, mode)).value(0)->onChoose(1);
    EXPECT_TRUE(module->settings().autoEnabled);
    EXPECT_EQ(module->settings().autoAction, lexora::AutoAction::warn);
    autoCard = card(*view, "autoCard");
    EXPECT_EQ(rowTitles(autoCard),
        QStringList{mode} + warningRows + tuned + QStringList{"Забывать набранное без набора"} + always);
    EXPECT_EQ(warning(row(autoCard, "Звук при предупреждении")), "");
    // The row warns when neither hint nor sound is left. Dropping the hint is enough here, as the
    // sound is not on in these settings.
    edit([](SwitcherSettings& s) { s.warnShowsHint = false; });
    EXPECT_EQ(warning(row(card(*view, "autoCard"), "Звук при предупреждении")),
        "Без подсказки и звука предупреждать нечем — включи хотя бы одно.");

    test::widgetsOf<orvane::MenuPicker>(row(card(*view, "autoCard"), mode)).value(0)->onChoose(2);
    autoCard = card(*view, "autoCard");
    EXPECT_EQ(rowTitles(autoCard), QStringList{mode} + always);
    EXPECT_EQ(test::widgetsOf<orvane::MenuPicker>(row(autoCard, mode)).value(0)->current(), 2);
    // The toggle hotkey turns automatic mode back on: the warning mode returns.
    edit([](SwitcherSettings& s) { s.autoEnabled = true; });
    EXPECT_EQ(test::widgetsOf<orvane::MenuPicker>(row(card(*view, "autoCard"), mode)).value(0)->current(), 1);

    // This row is absent in the off mode, so the lookup relies on automatic mode having just been
    // turned back on.
    auto* idle = row(card(*view, "autoCard"), "Забывать набранное без набора")->findChild<QSpinBox*>();
    EXPECT_EQ(idle->text(), "через 30 с");
    EXPECT_EQ(std::tuple(idle->minimum(), idle->maximum(), idle->singleStep()), std::tuple(5, 120, 5));
}

TEST_F(SwitcherSettingsViewTest, PauseButtonsAndResume)
{
    module->setEnabled(true);
    auto view = page();
    view->setTab(Tab::auto_);
    auto buttons = test::widgetsOf<orvane::PillButton>(row(card(*view, "autoCard"), "Пауза"));
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), "15 мин");
    // The click swaps the pause row for the paused one, so the buttons found above are not used
    // after it.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    ASSERT_TRUE(module->pausedUntil());
    EXPECT_EQ(row(card(*view, "autoCard"), "Пауза"), nullptr);
    auto* resume
        = test::widgetsOf<orvane::PillButton>(row(card(*view, "autoCard"), "Автоисправление на паузе"))
              .value(0);
    ASSERT_TRUE(resume);
    EXPECT_TRUE(resume->isProminent());
    QTest::mouseClick(resume, Qt::LeftButton);
    EXPECT_EQ(module->pausedUntil(), std::nullopt);
    EXPECT_TRUE(row(card(*view, "autoCard"), "Пауза"));
}

TEST_F(SwitcherSettingsViewTest, ManualTuningAndAfterCards)
{
    module->setEnabled(true);
    auto view = page();
    auto* manual = card(*view, "manualCard");
    auto pickers = test::widgetsOf<orvane::MenuPicker>(manual);
    ASSERT_EQ(pickers.size(), 3);
    EXPECT_EQ(pickers[1]->current(), 2) << "the second key fixes all recent text";
    // Index 1 is smartTail. The check of manualScope below makes sure the second key's picker does
    // not write into the first key's setting.
    pickers[1]->onChoose(1);
    EXPECT_EQ(module->settings().altScope, lexora::ManualScope::smartTail);
    EXPECT_EQ(module->settings().manualScope, lexora::ManualScope::lastWord);
    auto fields = card(*view, "manualCard")->findChildren<QLabel*>("hotkeyField");
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->text(), "layout.convert");
    EXPECT_EQ(fields[1]->text(), "layout.convertAlt");

    EXPECT_EQ(rowTitles(card(*view, "afterCard")).size(), 3);
    // Both texts end in a space, as typed words do; the row is expected to show them trimmed
    // around the arrow.
    module->recordCorrection("ghbdtn ", "привет ");
    auto* last = row(card(*view, "afterCard"), "Последнее исправление");
    ASSERT_TRUE(last);
    EXPECT_EQ(qobject_cast<QLabel*>(last->control())->text(), "ghbdtn → привет");

    view->setTab(Tab::auto_);
    auto* delay = card(*view, "tuningCard")->findChild<QSpinBox*>();
    EXPECT_EQ(delay->text(), "1 мс");
    // The delay goes from 1 to 0, and the second step down must leave it at 0, the lower end of a
    // range that reaches 20.
    delay->stepDown();
    EXPECT_EQ(module->settings().keyDelayMs, 0);
    delay = card(*view, "tuningCard")->findChild<QSpinBox*>();
    delay->stepDown();
    EXPECT_EQ(module->settings().keyDelayMs, 0);
    EXPECT_EQ(delay->maximum(), 20);
}

// A control in use survives its own change: the page is not rebuilt under the user's hand.
TEST_F(SwitcherSettingsViewTest, ControlsInUseKeepWorking)
{
    module->setEnabled(true);
    auto view = page();
    // Without an active window QApplication::focusWidget() is null, and the key presses below
    // would have no receiver.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Deletions asked for with deleteLater() are not run by processEvents() at this loop level, so
    // they are sent explicitly. A control the page had replaced would then really be gone before
    // the next key.
    auto settle = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };

    auto* sound = static_cast<orvane::ToggleRow*>(row(card(*view, "afterCard"), "Звук"))->toggle();
    sound->setFocus();
    // Keys go to whatever has the focus, as from a real keyboard, and not to the remembered
    // switch, so a lost focus breaks the test.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_TRUE(module->settings().playSound);
    ASSERT_EQ(QApplication::focusWidget(), sound) << "the toggled switch keeps the focus";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_FALSE(module->settings().playSound) << "a second key press toggles it back";

    view->setTab(Tab::auto_);
    auto* idle = row(card(*view, "autoCard"), "Забывать набранное без набора")->findChild<QSpinBox*>();
    const int start = module->settings().idleResetSeconds;
    // A held key: the press, then the keyboard's auto-repeated presses, each to whatever has the focus.
    idle->setFocus();
    for (int i = 0; i < 3; ++i) {
        // Built by hand because QTest::keyClick adds a release after each press. The last argument
        // marks every press but the first as auto-repeated.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        settle();
    }
    // Three presses at a step of 5 add 15, for example from 30 to 45. Fewer would mean the box
    // lost the focus or was replaced midway.
    EXPECT_GE(module->settings().idleResetSeconds, start + 15);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Up);

    // A held mouse button on the arrow: the box steps on by its own timer.
    auto* delay = card(*view, "tuningCard")->findChild<QSpinBox*>();
    // The box's own initStyleOption is protected, so the option is filled in here. The style then
    // tells where the up arrow lies, which keeps the click point right whatever style is in use.
    QStyleOptionSpinBox option;
    option.initFrom(delay);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    option.buttonSymbols = delay->buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = delay->hasFrame();
    const QPoint up
        = delay->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, delay).center();
    const int before = module->settings().keyDelayMs;
    QTest::mousePress(delay, Qt::LeftButton, {}, up);
    // One press must yield three steps: the first comes at once, the rest from the box's repeat
    // timer while qWaitFor runs the event loop. A box rebuilt after the first step would stop at
    // before + 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return module->settings().keyDelayMs >= before + 3; }))
        << "held arrow stopped at " << module->settings().keyDelayMs;
    QTest::mouseRelease(delay, Qt::LeftButton, {}, up);
}

TEST_F(SwitcherSettingsViewTest, LayoutPickersFallBackToTheAutomaticChoice)
{
    EXPECT_EQ(SwitcherSettingsView::layoutTitle(std::nullopt, std::nullopt, {}), "Автоматически (—)");
    // A stored layout that is not in the list is titled like the automatic choice, with the name
    // of the layout that choice stands for, or a dash when there is none.
    EXPECT_EQ(SwitcherSettingsView::layoutTitle(std::string("gone"), std::string("English"), {}),
        "Автоматически (English)");

    module->setEnabled(true);
    edit([](SwitcherSettings& s) { s.latinLayoutID = "gone"; });
    auto view = page();
    view->setTab(Tab::auto_);
    auto* layouts = card(*view, "layoutsCard");
    EXPECT_EQ(warning(row(layouts, "Включены в системе")),
        "В системе включена одна раскладка. Добавь вторую в настройках "
        "клавиатуры системы.");
    auto* latin = test::widgetsOf<orvane::MenuPicker>(row(layouts, "Латинская для автоисправления")).value(0);
    EXPECT_EQ(latin->titles(), QStringList{"Автоматически (—)"});
    // The stored "gone" matches no item, so nothing is marked as current, not even the automatic
    // item at index 0.
    EXPECT_EQ(latin->current(), -1);
    latin->onChoose(0);
    EXPECT_EQ(module->settings().latinLayoutID, std::nullopt) << "the automatic item stores none";
}

// The application rules' card, with enough rules to scroll, keeps to the left of the scrollbar
// in every window from the smallest settings window up: nothing of it runs under the bar.
TEST_F(SwitcherSettingsViewTest, AppRulesCardEndsBeforeTheScrollbar)
{
    auto view = page();
    module->setEnabled(true);
    view->setTab(Tab::apps);
    // Enough rules to make the card taller than the 620-pixel window below; without that there
    // would be no scrollbar to keep clear of.
    ASSERT_GT(module->rules().apps.size(), 20u);
    auto* card = view->appRules();
    // The page's width in the smallest, the default and a wide settings window.
    for (int width : {540, 680, 900}) {
        view->resize(width, 620);
        // Lets the resize and the layout it causes take effect before positions are measured.
        QApplication::processEvents();
        ASSERT_TRUE(view->verticalScrollBar()->isVisible()) << width;
        // The point at x = width() is the card's right edge, mapped into the viewport's
        // coordinates. It must stay at least kPagePaddingH short of the viewport's own right edge.
        int right = card->mapTo(view->viewport(), QPoint(card->width(), 0)).x();
        EXPECT_LE(right, view->viewport()->width() - orvane::SettingsStyle::kPagePaddingH) << width;
    }
}
