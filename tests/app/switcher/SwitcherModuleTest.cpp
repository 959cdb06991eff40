/*
 * Tests SwitcherModule with its services replaced by recorders, so that its decisions can be read
 * from three places: the rows it saves, the order of entries in calls, and its own state. make()
 * builds the module; switching it on asks for a FakeEngine, which logs what it is told. Background
 * jobs wait in a queue until runJobs, and time moves only when a test moves the loop. What the
 * module takes at construction, such as stored rows and input sources, has to be prepared before
 * make().
 */
#include "app/switcher/SwitcherModule.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeysStore.h"
#include "app/switcher/InputSources.h"
#include "base/Json.h"
#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LayoutFixer.h"
#include "platform/hotkeys/sim/SimHotkeyRegistrar.h"
#include "tests/app/stores/StoreTesting.h"
#include "tests/app/switcher/SimLayouts.h"
#include "tests/core/layout/LayoutFixture.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

using namespace lexora;
using namespace std::chrono_literals;
namespace B = lexora::BuiltinLayouts;

namespace {

// Logs the module's calls in order into the fixture's vector, held by reference, so the log
// outlives the engine and a test can still read "stop" after it is gone. makeFixer is not logged,
// so conversions leave no trace in calls.
struct FakeEngine final : SwitcherModule::RunningSwitcher {
    std::vector<std::string>& calls;
    bool tapWorks;
    LayoutFixer fixer = test::fixer();

    FakeEngine(std::vector<std::string>& calls, bool tapWorks)
        : calls(calls)
        , tapWorks(tapWorks)
    {
    }
    // False plays a system that refuses keyboard access. The value is copied when the engine is
    // made, so changing the fixture's flag affects the next start, not a running engine.
    bool start() override
    {
        calls.push_back("start");
        return tapWorks;
    }
    void stop() override { calls.push_back("stop"); }
    void updateGate() override { calls.push_back("gate"); }
    void dropFixer() override { calls.push_back("dropFixer"); }
    const LayoutFixer& makeFixer() override { return fixer; }
    void manualConvert(ManualScope scope) override
    {
        calls.push_back("convert " + std::string(rawValue(scope)));
    }
    bool undoLast(bool learn) override
    {
        calls.push_back(learn ? "undo learning" : "undo");
        return true;
    }
};

class SwitcherModuleTest : public test::MainLoopTest {
protected:
    // Can be called repeatedly: the new module is built before the assignment destroys the old
    // one, and both use the same storage. The sources pointer is null unless withSources() ran
    // first.
    SwitcherModule& make()
    {
        SwitcherModule::Services services;
        services.storage = fixture.storage.get();
        services.hotkeys = &hotkeys;
        services.center = &center;
        services.sources = sources.get();
        services.makeSwitcher = [this](SwitcherModule&) -> std::unique_ptr<SwitcherModule::RunningSwitcher> {
            if (!engineMade)
                return nullptr;
            return std::make_unique<FakeEngine>(calls, tapWorks);
        };
        services.secureInputOwner = [this] { return secureOwner; };
        // Jobs are held back so that a test can stop the module between queueing a job and running
        // it.
        services.runInBackground = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        services.loadModel = [this](const std::string& language) { calls.push_back("load " + language); };
        services.unloadModels = [this] { calls.push_back("unload"); };
        // Accepts every word; the tests look only at which words and languages were asked about.
        services.isWord = [this](const std::string& word, const std::string& language) {
            calls.push_back("spell " + word + " " + language);
            return true;
        };
        services.showNotice = [this](const std::string& text) { notices.push_back(text); };
        module = std::make_unique<SwitcherModule>(std::move(services));
        return *module;
    }
    std::optional<std::string> row(const char* key) { return fixture.db().setting(key); }
    void withSources()
    {
        system.setSources({test::simSource(B::us()), test::simSource(B::russian())});
        sources = std::make_unique<InputSources>(system);
    }
    bool called(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // The queue is emptied before the first job runs, so a job that queues another cannot disturb
    // the loop; the new one waits for the next call.
    void runJobs()
    {
        for (auto& job : std::exchange(jobs, {}))
            job();
    }

    test::StorageFixture fixture;
    platform::sim::SimHotkeyRegistrar registrar;
    HotkeyCenter center{registrar};
    HotkeysStore hotkeys{*fixture.storage};
    std::vector<std::string> calls;
    std::vector<std::string> notices;
    std::vector<std::function<void()>> jobs;
    std::optional<std::string> secureOwner;
    bool tapWorks = true;
    bool engineMade = true;
    platform::sim::SimKeyboardSources system;
    std::unique_ptr<InputSources> sources;
    // Declared last so that it is destroyed first, while the storage, hotkeys, center and log it
    // points to are still alive.
    std::unique_ptr<SwitcherModule> module;
};

const HotkeyTarget kConvert = HotkeyTarget::layout(LayoutCommand::convert);
const Hotkey kRightShift = Hotkey::tap(ModifierKey::rightShift);

} // namespace

TEST_F(SwitcherModuleTest, OnlyTheExactTextOneMeansOn)
{
    const std::vector<std::pair<std::optional<std::string>, bool>> cases
        = {{"1", true}, {" 1", false}, {"11", false}, {"on", false}, {"0", false}, {std::nullopt, false}};
    for (const auto& [text, on] : cases) {
        if (text)
            fixture.db().setSetting(SwitcherModule::kEnabledKey, *text);
        // A fresh module for each case, so the answer comes from the stored row and not from state
        // left by the case before.
        EXPECT_EQ(make().isEnabled(), on) << text.value_or("<absent>");
    }
}

TEST_F(SwitcherModuleTest, UnreadableSettingsAndRulesFallBackToDefaults)
{
    // Two kinds of bad row: this one is valid JSON of the wrong shape, the next does not parse at
    // all.
    fixture.db().setSetting(SwitcherModule::kSettingsKey, "[1]");
    fixture.db().setSetting(SwitcherModule::kRulesKey, "{not json");
    make();
    EXPECT_EQ(module->settings(), SwitcherSettings());
    EXPECT_EQ(module->rules(), LayoutRules());
    // Falling back must not overwrite the row: the stored text stays as it was.
    EXPECT_EQ(row(SwitcherModule::kSettingsKey), "[1]");
}

TEST_F(SwitcherModuleTest, SwitchingOnWritesTheRowSeedsTheConvertTapAndStarts)
{
    make().setEnabled(true);
    EXPECT_EQ(row(SwitcherModule::kEnabledKey), "1");
    EXPECT_EQ(row(SwitcherModule::kSeededKey), "1");
    EXPECT_EQ(hotkeys.bindings.get().owner(kRightShift), kConvert);
    EXPECT_NE(module->running(), nullptr);
    EXPECT_TRUE(called("start"));

    module->setEnabled(false);
    EXPECT_EQ(row(SwitcherModule::kEnabledKey), "0");
    EXPECT_EQ(module->running(), nullptr);
    // The seeding happens once: a removed convert tap stays removed.
    hotkeys.remove(kRightShift, kConvert);
    module->setEnabled(true);
    EXPECT_FALSE(hotkeys.bindings.get().owner(kRightShift));
}

TEST_F(SwitcherModuleTest, SeedingLeavesATapOfAnotherTargetAlone)
{
    hotkeys.add(kRightShift, HotkeyTarget::panel());
    // The tap is already taken by the panel. Seeding still counts as done, so it is not tried
    // again, but convert gets no hotkey and the panel keeps its own.
    make().setEnabled(true);
    EXPECT_EQ(row(SwitcherModule::kSeededKey), "1");
    EXPECT_TRUE(hotkeys.bindings.get().hotkeys(kConvert).empty());
}

TEST_F(SwitcherModuleTest, SettingTheCurrentValueDoesNothing)
{
    make().setEnabled(false);
    // A new module is already off, so the call writes no row and wakes no engine; the row stays
    // absent rather than becoming "0".
    EXPECT_FALSE(row(SwitcherModule::kEnabledKey));
    EXPECT_TRUE(calls.empty());
}

TEST_F(SwitcherModuleTest, LayoutHotkeysAreActiveOnlyWhileTheSwitcherIsOn)
{
    make().bootstrap();
    EXPECT_FALSE(center.isActive(kConvert));
    EXPECT_TRUE(center.isActive(HotkeyTarget::panel()));
    module->setEnabled(true);
    EXPECT_TRUE(center.isActive(kConvert));
    // Destroying the module must not leave the layout target blocked in the center, which outlives
    // it.
    module.reset();
    EXPECT_TRUE(center.isActive(kConvert));
}

TEST_F(SwitcherModuleTest, AStartWithoutKeyboardAccessKeepsTheProblemUntilTheNextStart)
{
    tapWorks = false;
    make().setEnabled(true);
    // A failed start doesn't switch the module off: the user's choice and the engine are both
    // kept, and only the problem tells of the failure.
    EXPECT_TRUE(module->isEnabled());
    EXPECT_NE(module->running(), nullptr);
    EXPECT_EQ(module->problem(), SwitcherModule::kAccessProblem);
    module->setEnabled(false);
    // Stopping doesn't clear the problem; the successful start below does.
    EXPECT_EQ(module->problem(), SwitcherModule::kAccessProblem);
    tapWorks = true;
    module->setEnabled(true);
    EXPECT_EQ(module->problem(), std::nullopt);

    // No input thread or key sender: no engine at all, and the same problem.
    module->setEnabled(false);
    engineMade = false;
    module->setEnabled(true);
    EXPECT_EQ(module->running(), nullptr);
    EXPECT_EQ(module->problem(), SwitcherModule::kAccessProblem);
}

TEST_F(SwitcherModuleTest, OnlyARealChangeOfSettingsOrRulesIsSavedAndRebuildsTheFixer)
{
    make().setEnabled(true);
    calls.clear();
    // Setting equal values must be silent: no row, and no fixer thrown away for nothing.
    module->setSettings(module->settings());
    module->setRules(module->rules());
    EXPECT_FALSE(row(SwitcherModule::kSettingsKey));
    EXPECT_TRUE(calls.empty());

    SwitcherSettings changed = module->settings();
    changed.showHUD = true;
    module->setSettings(changed);
    EXPECT_EQ(SwitcherSettings::fromJson(*base::parseJson(*row(SwitcherModule::kSettingsKey))), changed);
    // The order is part of the check: the old fixer is dropped before the gate is updated.
    EXPECT_EQ(calls, (std::vector<std::string>{"dropFixer", "gate"}));
}

TEST_F(SwitcherModuleTest, PairsTheLatinLayoutWithItsPartner)
{
    struct Case {
        std::vector<KeyLayout> layouts;
        std::optional<std::string> latinID, otherID;
        std::vector<std::string> pair;
    };
    // With no choice made, the pair is the Latin layout and then the first other in list order, so
    // Ukrainian, US, Russian gives US and Ukrainian. A chosen ID beats that order, as in the next
    // case, where Russian is taken although Ukrainian comes first. With a single layout the pair
    // has one element, and with none it is empty.
    const std::vector<Case> cases = {
        {{}, {}, {}, {}},
        {{B::russian()}, {}, {}, {B::russian().id()}},
        {{B::us()}, {}, {}, {B::us().id()}},
        {{B::ukrainian(), B::us(), B::russian()}, {}, {}, {B::us().id(), B::ukrainian().id()}},
        {{B::us(), B::ukrainian(), B::russian()}, {}, B::russian().id(), {B::us().id(), B::russian().id()}},
        // A non-Latin layout named as the Latin one can stand on both sides.
        {{B::us(), B::russian()}, B::russian().id(), {}, {B::russian().id(), B::russian().id()}},
    };
    make();
    // The module is never switched on here: pair() needs only the settings and the layouts passed
    // in.
    for (const Case& c : cases) {
        SwitcherSettings settings;
        settings.latinLayoutID = c.latinID;
        settings.otherLayoutID = c.otherID;
        module->setSettings(settings);
        std::vector<std::string> ids;
        for (const KeyLayout& layout : module->pair(c.layouts))
            ids.push_back(layout.id());
        EXPECT_EQ(ids, c.pair);
    }
}

TEST_F(SwitcherModuleTest, SecureInputWithoutANameableOwnerIsTheEmptyText)
{
    make().setEnabled(true);
    calls.clear();
    secureOwner = "";
    module->updateSecureInput();
    // The empty text is a real value, distinct from no owner, so going from none to "" counts as a
    // change and updates the gate.
    EXPECT_EQ(module->secureInputOwner(), "");
    EXPECT_EQ(calls, std::vector<std::string>{"gate"});
    // Asking again with the same owner adds no second "gate".
    module->updateSecureInput();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SwitcherModuleTest, TheSpellCheckerIsWarmedTwoSecondsAfterStartOnlyWhenUsedAndStillOn)
{
    withSources();
    make().setEnabled(true);
    loop.advance(1999ms);
    EXPECT_FALSE(called("spell проверка ru"));
    loop.advance(1ms);
    // The same Russian word is put to both languages of the pair, as the aim is to wake the
    // checker, not to judge the word.
    EXPECT_TRUE(called("spell проверка en"));
    EXPECT_TRUE(called("spell проверка ru"));

    calls.clear();
    module->setEnabled(false);
    module->setEnabled(true);
    loop.advance(1s);
    // Stopping after one second, halfway to the two, must cancel the warm-up; the five seconds
    // that follow would reveal one left pending.
    module->setEnabled(false);
    loop.advance(5s);
    SwitcherSettings off = module->settings();
    off.useSystemSpellChecker = false;
    module->setSettings(off);
    module->setEnabled(true);
    // The second way to have no warm-up: the module stays on, but the system checker is not used.
    // The one check below covers both.
    loop.advance(5s);
    EXPECT_FALSE(called("spell проверка ru"));
}

TEST_F(SwitcherModuleTest, ModelsOfThePairArePreloadedUnlessStoppedFirst)
{
    withSources();
    make().setEnabled(true);
    runJobs();
    // "unload" doesn't start with "load", so this counts preloads alone: one for each language of
    // the pair.
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.starts_with("load"); }), 2);
    EXPECT_TRUE(called("load en"));
    EXPECT_TRUE(called("load ru"));

    module->setEnabled(false);
    module->setEnabled(true);
    module->setEnabled(false);
    // Cleared after the stop, which logs "unload" itself. The job queued by the start is still
    // waiting and must find out, when it runs, that its start is over.
    calls.clear();
    runJobs();
    EXPECT_TRUE(calls.empty());
}

TEST_F(SwitcherModuleTest, StopForgetsThePauseTheLastCorrectionAndTheUndoCounts)
{
    make().setEnabled(true);
    module->pause(15);
    module->recordCorrection("ghbdtn", "привет");
    // The first of the two undos that would teach the word.
    module->noteUndo("слово");
    module->setEnabled(false);
    EXPECT_EQ(module->pausedUntil(), std::nullopt);
    EXPECT_EQ(module->lastCorrection(), std::nullopt);
    EXPECT_TRUE(called("unload"));
    // The count started over: one more undo after the restart teaches nothing.
    module->setEnabled(true);
    module->noteUndo("слово");
    EXPECT_TRUE(module->rules().learnedWords.empty());
}

TEST_F(SwitcherModuleTest, CommandsReachTheEngineOnlyWhileOn)
{
    make();
    // While off even the settings command is ignored: the setting keeps its value and nothing is
    // saved.
    module->handle(LayoutCommand::toggleAuto);
    EXPECT_TRUE(module->settings().autoEnabled);
    EXPECT_FALSE(row(SwitcherModule::kSettingsKey));

    module->setEnabled(true);
    calls.clear();
    for (LayoutCommand command : kAllLayoutCommands)
        module->handle(command);
    // Each command ends with a "gate". The toggle shows two: "dropFixer" and "gate" come from the
    // changed settings, and the last "gate" from the command itself. The undo is plain, without
    // learning.
    EXPECT_EQ(calls,
        (std::vector<std::string>{"convert lastWord", "gate", "convert allRecent", "gate", "undo", "gate",
            "dropFixer", "gate", "gate"}));
    EXPECT_FALSE(module->settings().autoEnabled);
    EXPECT_TRUE(row(SwitcherModule::kSettingsKey));
}

TEST_F(SwitcherModuleTest, ATimedPauseEndsByItselfAndANewOneReplacesIt)
{
    make().setEnabled(true);
    const auto start = loop.wallNow();
    module->pause(15);
    EXPECT_EQ(module->pausedUntil(), start + 900s);
    module->pause(60);
    EXPECT_EQ(module->pausedUntil(), start + 3600s);
    // The replaced pause would have ended here, at 900 s. The new one holds until 900 + 2700 =
    // 3600 s.
    loop.advance(900s);
    EXPECT_TRUE(module->isPaused());
    loop.advance(2700s);
    EXPECT_EQ(module->pausedUntil(), std::nullopt);

    module->pause(std::nullopt);
    // A pause without minutes is stored as a special end time, so pausedUntil still has a value
    // and isPaused needs no second flag.
    EXPECT_EQ(module->pausedUntil(), SwitcherModule::kUntilRestart);
    loop.advance(24h);
    EXPECT_TRUE(module->isPaused());
    module->resume();
    EXPECT_EQ(module->pausedUntil(), std::nullopt);
}

TEST_F(SwitcherModuleTest, APauseEndsAtItsWallClockTime)
{
    make().setEnabled(true);
    module->pause(15);
    // The machine slept: the wall clock moved on while the timer did not.
    loop.setWallClock(loop.wallNow() + 20min);
    // No timer has fired, so the answer must come from comparing the end with the clock: 20
    // minutes have passed against 15.
    EXPECT_FALSE(module->isPaused());
    // The clock was set back: the timer fires on time but the pause still has its quarter hour.
    module->pause(15);
    loop.setWallClock(loop.wallNow() - 10min);
    // The clock went back 10 minutes and then ran 15, so it stands 5 past the start of the pause.
    // Ten minutes are left, the 600 s advanced below.
    loop.advance(900s);
    EXPECT_TRUE(module->isPaused());
    loop.advance(600s);
    EXPECT_EQ(module->pausedUntil(), std::nullopt);
}

TEST_F(SwitcherModuleTest, TheSecondUndoOfAWordTeachesItAndSaysSo)
{
    make().setEnabled(true);
    module->noteUndo("...");
    // The comma and the capital don't make a different word: this undo and "Руддщ" below count as
    // two of the same. The "..." before them teaches nothing.
    module->noteUndo("руддщ,");
    EXPECT_TRUE(module->rules().learnedWords.empty());
    module->noteUndo("Руддщ");
    ASSERT_EQ(module->rules().learnedWords.size(), 1u);
    EXPECT_EQ(normalizedWord(module->rules().learnedWords[0]), "руддщ");
    // The notice quotes the word as it was typed in the undo that taught it, capital included.
    EXPECT_EQ(notices, std::vector<std::string>{"Запомнил: «Руддщ» больше не исправляю"});
    EXPECT_TRUE(row(SwitcherModule::kRulesKey));
}

TEST_F(SwitcherModuleTest, PanelConversionJudgesAtMostItsLimits)
{
    make();
    EXPECT_EQ(module->panelConversion("ghbdtn"), std::nullopt); // off
    module->setEnabled(true);
    EXPECT_EQ(module->panelConversion(""), std::nullopt);
    EXPECT_EQ(module->panelConversion("ghbdtn"), (SwitcherModule::PanelConversion{"привет", true}));

    std::string limit = "ghbdtn";
    // Padded with spaces to exactly the limit, which is still accepted; one more space is refused.
    // The text is ASCII, so its size in bytes is also its number of characters.
    while (limit.size() < SwitcherModule::kPanelMaxCharacters)
        limit += " ";
    EXPECT_TRUE(module->panelConversion(limit));
    EXPECT_EQ(module->panelConversion(limit + " "), std::nullopt);

    // Punctuation that becomes letters has no lettered word to be sure of.
    auto punctuation = module->panelConversion("[';");
    ASSERT_TRUE(punctuation);
    EXPECT_FALSE(punctuation->confident);
}

TEST_F(SwitcherModuleTest, PanelConfidenceLooksAtTheFirstFiftyWordsAtNormalSensitivity)
{
    make().setEnabled(true);
    // 50 English words, then 60 words typed in the wrong layout: only the first 50 count.
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "hello ";
    for (int i = 0; i < 60; ++i)
        text += "ghbdtn ";
    // Over all 110 words the wrongly typed ones would lead 60 to 50, but the first fifty hold none
    // of them. The text is still converted; only the confidence is withheld.
    auto conversion = module->panelConversion(text);
    ASSERT_TRUE(conversion);
    EXPECT_FALSE(conversion->confident);
}

TEST_F(SwitcherModuleTest, TheLastCorrectionIsTrimmedOfSpacesButNotLineBreaks)
{
    make();
    // The space and the tab go from the left side. On the right the final space goes and trimming
    // stops at the line break. The module is off, yet the correction is recorded.
    module->recordCorrection(" \tghbdtn ", "привет\n ");
    EXPECT_EQ(module->lastCorrection(), "ghbdtn → привет\n");
}

TEST_F(SwitcherModuleTest, ViewsHearOfEveryRealChange)
{
    make();
    int heard = 0;
    auto subscription = module->subscribe([&] { ++heard; });
    module->reportProblem("сломалось");
    // The same problem again is no change, so the three calls are heard twice.
    module->reportProblem("сломалось");
    module->recordCorrection("a", "ф");
    EXPECT_EQ(heard, 2);
}
