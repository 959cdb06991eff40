/*
 * Exercises the panel engine from the outside: each test sets up offered rows, a captured context
 * and history, drives the engine through its public calls, and checks the rows, screens, menus,
 * notices and side effects that result. The fixture stands in for what surrounds the engine:
 * offered rows come from a vector, currency requests are stored with their callbacks, and pastes,
 * closings and workspace calls are recorded. A test first opens the list, since an opening reads
 * the offered rows, and then searches, selects or activates by index. Pins and recent uses go
 * straight into the shared history, which the engine reflects at its next look at the rows.
 */
#include "app/panel/PanelEngine.h"

#include "base/Json.h"
#include "core/actions/AIAction.h"
#include "core/ai/LLMError.h"
#include "core/transform/TextTransform.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/diagnostics/Log.h"
#include "platform/workspace/sim/RecordingWorkspace.h"
#include "tests/app/panel/PanelTesting.h"
#include "tests/support/RecordingWindowOpener.h"

using lexora::AIAction;
using lexora::CapturedContext;
using lexora::PanelEngine;
using lexora::PanelItem;
using lexora::PanelItemID;
using Kind = lexora::PanelItem::Kind;
using Section = lexora::PanelItem::Section;
using Screen = lexora::PanelEngine::Screen;
using namespace std::chrono_literals;

namespace {

// One call of the paste callback. The defaulted comparison lets whole vectors of pastes be checked
// at once, so a missing or extra paste fails as well as a wrong text.
struct Pasted {
    std::string text;
    std::optional<std::string> html;
    bool operator==(const Pasted&) const = default;
};

// Builds a row with no subtitle and a fixed icon. A non-null last argument makes the row
// unavailable and is the reason the engine shows for it.
PanelItem row(PanelItemID id, Section section, std::string title, Kind kind = Kind::insert("x"),
    std::optional<std::string> unavailable = std::nullopt)
{
    return {std::move(id), section, std::move(title), std::nullopt, "star", std::move(kind),
        std::move(unavailable)};
}

PanelItemID transform(const std::string& name) { return PanelItemID::transform(name); }

std::vector<std::string> titles(const std::vector<PanelItem>& rows)
{
    std::vector<std::string> out;
    for (const auto& item : rows)
        out.push_back(item.title);
    return out;
}

// Reduces a menu to its entry ids. The pin entry also carries its title, because the same id
// stands for both pinning and unpinning. A closed menu gives an empty list, so tests that care
// whether a menu is open check that separately.
std::vector<std::string> entryIDs(const std::optional<PanelEngine::ActionsMenu>& menu)
{
    std::vector<std::string> out;
    if (menu)
        for (const auto& entry : menu->entries)
            out.push_back(entry.id + (entry.id == "pin" ? ":" + entry.title : ""));
    return out;
}

// Owns the engine under test and the recorders it reports to. Tests replace the offered rows
// before an opening and read the recorders afterwards.
class PanelEngineTest : public test::PanelTest {
protected:
    PanelEngineTest()
    {
        // The workspace goes in before the engine is built and comes out only after the engine is
        // gone, so the engine never lives without it.
        platform::installWorkspace(&workspace);
        panel = makePanel();
    }
    ~PanelEngineTest() override
    {
        // Destroyed by hand so that this happens before the workspace is uninstalled; left to
        // member destruction it would come after the destructor body.
        panel.reset();
        platform::installWorkspace(nullptr);
    }

    std::unique_ptr<PanelEngine> makePanel()
    {
        // The service answers nothing by itself. It keeps the callback, so a test decides when an
        // answer arrives, how often, and whether the engine still exists by then.
        PanelEngine::CurrencyService rates{
            [this](double amount, const std::string& from, const std::vector<std::string>& to,
                std::function<void(std::vector<lexora::CurrencyRates::Conversion>)> done) {
                conversions.push_back({amount, from, to, std::move(done)});
            },
            "rates.example"};
        // The row provider ignores the context and returns whatever the vector holds at that
        // moment.
        auto made = std::make_unique<PanelEngine>(model, std::make_shared<test::BoldReader>(), rates,
            [this](const CapturedContext&, lexora::AppModel&) { return offered; });
        // Counts only direct requests to close. Pasting goes through its own callback below, so a
        // row that pastes leaves this count at 0.
        made->close = [this] { ++closed; };
        made->openSettingsThrough(opener);
        made->setPasteAndClose([this](const std::string& text, const std::optional<std::string>& html) {
            pasted.push_back({text, html});
        });
        return made;
    }

    // The clipboard text here is part of the captured context and differs from what the system
    // pasteboard holds, which shows the source a row reads from. The editable flag has three
    // states; an empty optional means it is not known.
    static CapturedContext capture(std::string text, std::optional<bool> editable = true)
    {
        CapturedContext context;
        context.text = std::move(text);
        context.clipboard = "из буфера";
        context.appName = "Редактор";
        context.isEditable = editable;
        return context;
    }
    // The rows must be stored before the list is prepared, because preparing it is what asks for
    // them.
    void open(std::vector<PanelItem> rows, std::string text = "выделено")
    {
        offered = std::move(rows);
        panel->prepareList(capture(std::move(text)));
    }
    std::vector<std::string> visible() { return titles(panel->visibleItems()); }
    // A toggle: a second call with the same id removes the pin.
    void pin(const PanelItemID& id) { model.history.togglePin(id); }
    void use(const PanelItemID& id) { model.history.recordUse(id); }
    // Gives each action a fresh id, so actions made in one test have separate history entries even
    // when their titles match.
    AIAction action(std::string title, std::string prompt)
    {
        AIAction made;
        made.id = base::newUUID();
        made.title = std::move(title);
        made.prompt = std::move(prompt);
        made.mode = lexora::ResultMode::preview;
        return made;
    }

    // A stored request with its pending callback. The callback stays callable after use, which
    // lets a test deliver the same answer twice.
    struct Conversion {
        double amount;
        std::string from;
        std::vector<std::string> to;
        std::function<void(std::vector<lexora::CurrencyRates::Conversion>)> done;
    };

    platform::sim::RecordingWorkspace workspace;
    test::RecordingWindowOpener opener;
    std::vector<PanelItem> offered;
    std::vector<Conversion> conversions;
    std::vector<Pasted> pasted;
    int closed = 0;
    std::unique_ptr<PanelEngine> panel;
};

// History reads newest first: title, stats, lower. The first is unavailable and the last is
// already pinned, which leaves one recent row. The remaining rows follow section order, smart,
// transform, other, although they were offered in a different one.
TEST_F(PanelEngineTest, WithoutASearchPinnedAndRecentRowsLeadTheSections)
{
    open({row(PanelItemID::dynamic("other"), Section::other, "Прочее"),
        row(transform("upper"), Section::transform, "ВЕРХНИЙ"),
        row(transform("lower"), Section::transform, "нижний"),
        row(PanelItemID::dynamic("link"), Section::smart, "Ссылка"),
        row(transform("title"), Section::transform, "Заглавные", Kind::insert("x"), "Нужен выделенный текст"),
        row(PanelItemID::stats(), Section::other, "Статистика")});
    pin(transform("lower"));
    use(transform("lower")); // pinned and recent: shown once, as pinned
    use(PanelItemID::stats());
    use(transform("title")); // unavailable: not shown at all

    auto rows = panel->visibleItems();
    EXPECT_EQ(
        titles(rows), (std::vector<std::string>{"нижний", "Статистика", "Ссылка", "ВЕРХНИЙ", "Прочее"}));
    // A row lifted to the top takes the section it is shown in, not the one it was offered with.
    EXPECT_EQ(rows[0].section, Section::pinned);
    EXPECT_EQ(rows[1].section, Section::recent);
    EXPECT_EQ(rows[2].section, Section::smart);
}

// The limit applies to rows actually shown, not to history entries.
TEST_F(PanelEngineTest, AtMostEightRecentRowsAndIdsWithoutARowCountNothing)
{
    std::vector<PanelItem> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(row(transform("t" + std::to_string(i)), Section::transform, "T" + std::to_string(i)));
    open(rows);
    // Counting down makes T0 the newest real row, with an id that has no row ahead of each one:
    // gone0, t0, gone1, t1 and so on. If the missing ids used up places, the first eight entries
    // would yield only four recent rows instead of eight.
    for (int i = 9; i >= 0; --i) {
        use(transform("t" + std::to_string(i)));
        use(transform("gone" + std::to_string(i)));
    }

    auto shown = panel->visibleItems();
    ASSERT_EQ(shown.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(shown[i].section, i < 8 ? Section::recent : Section::transform) << i;
    EXPECT_EQ(shown[0].title, "T0");
    EXPECT_EQ(shown[8].title, "T8");
}

// A recent calculation needs no offered row: its expression is in the id, so the row can be
// rebuilt by evaluating it again.
TEST_F(PanelEngineTest, RecentCalculationsAreRecalledWhileTheyStillEvaluate)
{
    open({row(PanelItemID::calculation("abc"), Section::other, "Предложенный расчёт")});
    use(PanelItemID::calculation("abc")); // no value: only the provider's row stands for it
    use(PanelItemID::calculation("zzz")); // no value and no row
    // The id drops outer blanks and the closing equals sign, so this becomes 2*21 and matches the
    // same expression typed without them.
    use(PanelItemID::calculation(" 2*21 = "));

    auto rows = panel->visibleItems();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, PanelItemID::calculation("2*21"));
    EXPECT_EQ(rows[0].title, "2*21 = 42");
    EXPECT_EQ(rows[0].subtitle, "Расчёт · скопировать результат");
    EXPECT_EQ(rows[0].kind.text(), "42");
    // An id that cannot be evaluated still counts as recent when a row with that id is offered;
    // that row moves up with its own title.
    EXPECT_EQ(rows[1].title, "Предложенный расчёт");
    EXPECT_EQ(rows[1].section, Section::recent);
}

// Scores decide the order across sections here, unlike in the unsearched list. Unavailable rows do
// appear in a search, but with 3 taken off: a prefix match drops from 4 to 1 and lands behind a
// match in the middle of a title, worth 2.
TEST_F(PanelEngineTest, ASearchRanksByScoreWithBonusesAndEndsWithTheFreeCommand)
{
    std::vector<PanelItem> rows = {
        row(transform("a"), Section::transform, "Перевести кратко"), // word match: 3
        row(transform("b"), Section::transform, "Перевод"), // prefix: 4
        row(transform("c"), Section::transform, "Перевод недоступен", Kind::insert("x"), "нет"), // 4 - 3
        row(PanelItemID::dynamic("d"), Section::smart, "Суперперевод"), // contains: 2
        row(PanelItemID::snippet("E"), Section::snippets, "Подпись",
            Kind::snippet({"E", "sig", "Перевод следует"})), // body: 1
        row(transform("f"), Section::transform, "Прочее"), // no match
        row(transform("g"), Section::transform, "Перевести всё"), // word match: 3, pinned +2
    };
    open(rows);
    pin(transform("g"));
    // Recent bonus 1.5 - 0.1 i: the 17th entry takes 0.1 off.
    for (int i = 16; i >= 1; --i)
        use(transform("pad" + std::to_string(i)));
    // The bonus for the newest entry, 1.5, is smaller than the one for a pin, 2, so between two
    // titles that match equally the pinned one stays ahead.
    use(transform("a")); // becomes the newest: +1.5
    // Matching ignores the outer blanks and letter case, while the free command row at the end
    // keeps the query exactly as typed.
    panel->setQuery("  пер\t");

    EXPECT_EQ(visible(),
        (std::vector<std::string>{"Перевести всё", "Перевести кратко", "Перевод", "Суперперевод",
            "Перевод недоступен", "Подпись", "Спросить ИИ:   пер\t"}));

    // Seventeen distinct newer ids push "a" from index 0 to 17, where its term is 1.5 - 1.7 =
    // -0.2. That lowers its rank without removing the row from the results.
    for (int i = 0; i < 17; ++i)
        use(transform("pad" + std::to_string(i)));
    // "a" is now at index 17: 3 - 0.2 falls below a never-used word match.
    panel->setQuery("перевести");
    EXPECT_EQ(
        visible(), (std::vector<std::string>{"Перевести всё", "Перевести кратко", "Спросить ИИ: перевести"}));
}

// A selection made only of blanks counts as no selection, so the row offers to generate text
// instead of working on the selected one.
TEST_F(PanelEngineTest, TheFreeCommandRowSaysWhatItWillWorkOn)
{
    struct Case {
        std::string selection;
        std::string subtitle;
    };
    for (const Case& c :
        {Case{"текст", "Применить к выделенному тексту"}, Case{" \n", "Сгенерировать текст и вставить"}}) {
        open({}, c.selection);
        panel->setQuery("сделай");
        auto rows = panel->visibleItems();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].subtitle, c.subtitle);
        EXPECT_EQ(rows[0].id, PanelItemID::freeCommand());
    }
}

// Calculator rows stand ahead of ordinary matches whatever those score: the offered title begins
// with the query and still comes fourth. The free command stays last.
TEST_F(PanelEngineTest, AnExpressionPutsTheCalculatorRowsFirst)
{
    open({row(transform("a"), Section::transform, "2+2 заметка")});
    panel->setQuery("2+2");
    ASSERT_TRUE(panel->calculation());
    EXPECT_EQ(
        visible(), (std::vector<std::string>{"2+2 = 4", "4", "2+2", "2+2 заметка", "Спросить ИИ: 2+2"}));
}

TEST_F(PanelEngineTest, ANewSearchTextResetsTheSelectionAndClosesTheMenu)
{
    open({row(transform("a"), Section::transform, "A"), row(transform("b"), Section::transform, "B")});
    panel->moveSelection(1);
    panel->toggleActionsMenu();
    // The query is already empty after an opening, so this is no change and must leave the
    // selection and the menu alone.
    panel->setQuery("");
    EXPECT_EQ(panel->selection(), 1) << "the same text changes nothing";
    EXPECT_TRUE(panel->menu());

    panel->setQuery("b");
    EXPECT_EQ(panel->selection(), 0);
    EXPECT_FALSE(panel->menu());
    EXPECT_TRUE(panel->isSearching());
    // Blanks alone are a new text but not a search.
    panel->setQuery(" \t");
    EXPECT_FALSE(panel->isSearching());
}

// Moves wrap at both ends, and by more than one row at a time.
TEST_F(PanelEngineTest, TheSelectionMovesCyclically)
{
    open({});
    // An empty list has no length to wrap around, so the selection has to stay at 0.
    panel->moveSelection(-1);
    EXPECT_EQ(panel->selection(), 0) << "an empty list";

    open({row(transform("a"), Section::transform, "A"), row(transform("b"), Section::transform, "B"),
        row(transform("c"), Section::transform, "C")});
    struct Step {
        int64_t delta;
        int64_t selection;
    };
    // Each step starts where the one before ended: 0 - 1 wraps to 2, 2 + 1 wraps to 0, 0 + 1 is 1,
    // and 1 + 4 = 5 wraps to 2 in a list of three.
    for (Step step : {Step{-1, 2}, Step{1, 0}, Step{1, 1}, Step{4, 2}}) {
        panel->moveSelection(step.delta);
        EXPECT_EQ(panel->selection(), step.selection) << step.delta;
    }
}

// The selection follows the row rather than the index. Pinning B at index 2 lifts it to index 0; a
// selection left at 2 would point to A.
TEST_F(PanelEngineTest, PinningTheSelectedRowMovesTheSelectionWithIt)
{
    open({row(PanelItemID::dynamic("link"), Section::smart, "Ссылка"),
        row(transform("a"), Section::transform, "A"), row(transform("b"), Section::transform, "B")});
    panel->setSelection(2);
    panel->togglePinSelected();
    EXPECT_EQ(model.history.pinned.get(), std::vector{transform("b")});
    EXPECT_EQ(panel->selection(), 0);
    EXPECT_EQ(visible().front(), "B");

    // The order is now B, link, A, so index 1 is the smart row.
    panel->setSelection(1); // the smart row cannot be pinned
    panel->togglePinSelected();
    EXPECT_EQ(model.history.pinned.get(), std::vector{transform("b")});
    panel->setSelection(7); // out of range
    panel->togglePinSelected();
    EXPECT_EQ(model.history.pinned.get(), std::vector{transform("b")});
}

// Counts notifications, since an operation that touches several fields must still report once, and
// one that changes nothing must not report.
TEST_F(PanelEngineTest, ObserversAreToldOncePerOperationAndOfPinsMadeElsewhere)
{
    int told = 0;
    auto watch = panel->changed.subscribe([&] { ++told; });
    open({row(transform("a"), Section::transform, "A")});
    EXPECT_EQ(told, 1);
    // History is changed behind the engine's back here; the engine has to pass the news on to its
    // own observers.
    pin(transform("a"));
    EXPECT_EQ(told, 2);
    use(transform("a"));
    EXPECT_EQ(told, 3);
    panel->setQuery("a");
    // The repeated text adds nothing to the count, so the two calls together take it from 3 to 4.
    panel->setQuery("a");
    EXPECT_EQ(told, 4);
    // The key was not held before, so this too is no change.
    panel->setCommandHeld(false);
    EXPECT_EQ(told, 4);
}

// An opening asks for rates when the selection reads as an amount with a currency, and the answer
// adds rows later. The answer belongs to that one opening.
TEST_F(PanelEngineTest, CurrencyRowsJoinOnlyTheOpeningTheyWereAskedFor)
{
    model.settings.currencies.set({"EUR", "RUB"});
    open({row(PanelItemID::dynamic("link"), Section::smart, "Ссылка"),
             row(transform("a"), Section::transform, "A")},
        "100 USD");
    ASSERT_EQ(conversions.size(), 1u);
    EXPECT_EQ(conversions[0].amount, 100);
    EXPECT_EQ(conversions[0].from, "USD");
    EXPECT_EQ(conversions[0].to, (std::vector<std::string>{"EUR", "RUB"}));

    // Amounts are shown with at most two decimals and a decimal comma: 92.505 becomes 92,51, and
    // 9000 gets no decimals. The new rows go ahead of the offered smart row.
    conversions[0].done({{"EUR", 92.505}, {"RUB", 9000}});
    auto rows = panel->visibleItems();
    EXPECT_EQ(titles(rows), (std::vector<std::string>{"= 92,51 EUR", "= 9000 RUB", "Ссылка", "A"}));
    EXPECT_EQ(rows[0].id, PanelItemID::dynamic("fx.EUR"));
    EXPECT_EQ(rows[0].subtitle, "Вставить · курс rates.example");
    EXPECT_EQ(rows[0].kind.text(), "92,51 EUR");
    panel->setQuery("eur");
    EXPECT_EQ(visible(), (std::vector<std::string>{"= 92,51 EUR", "Спросить ИИ: eur"})) << "searched like any row";

    // Answers that come after a new opening, or while another screen is shown, are dropped.
    open({}, "5 EUR");
    // This answer arrives while its opening is still current. The next opening starts a fresh
    // list, and the second delivery of the same answer must not bring the row back.
    conversions[1].done({{"RUB", 1}});
    open({}, "выделено");
    conversions[1].done({{"RUB", 1}});
    EXPECT_EQ(visible(), std::vector<std::string>{});
    open({}, "7 EUR");
    // Leaving for the emoji screen ends the wait for good: the list is showing again when the
    // answer comes, and it is still dropped.
    panel->prepareEmoji(capture("7 EUR"));
    panel->backToList();
    conversions[2].done({{"RUB", 1}});
    EXPECT_EQ(visible(), std::vector<std::string>{});

    // A selection without an amount sends no request, so the count stays at the three made for 100
    // USD, 5 EUR and 7 EUR.
    open({}, "без суммы");
    EXPECT_EQ(conversions.size(), 3u);
}

// Search data may be readied ahead of the first query or built on demand, and rows can arrive
// after either point.
TEST_F(PanelEngineTest, RowsThatArriveLateAreSearchedLikeTheRestWheneverTheSearchWasReadied)
{
    model.settings.currencies.set({"EUR"});
    for (bool readiedFirst : {true, false}) {
        open({row(PanelItemID::dynamic("link"), Section::smart, "Ссылка"),
                 row(transform("a"), Section::transform, "Регистр")},
            "100 USD");
        if (readiedFirst)
            panel->prepareSearch();
        // The rate row is inserted ahead of the others, so search data readied for the first two
        // rows no longer lines up by position. The two queries below check that both the new row
        // and an older one are still found.
        conversions.back().done({{"EUR", 92}});
        panel->setQuery("eur");
        EXPECT_EQ(visible(), (std::vector<std::string>{"= 92 EUR", "Спросить ИИ: eur"})) << readiedFirst;
        panel->setQuery("рег");
        EXPECT_EQ(visible(), (std::vector<std::string>{"Регистр", "Спросить ИИ: рег"})) << readiedFirst;
    }
}

// The stored callback outlives the engine, as a slow network answer would, so it must notice that
// the engine is gone before touching it.
TEST_F(PanelEngineTest, ACurrencyAnswerAfterTheModelIsGoneDoesNothing)
{
    open({}, "100 USD");
    panel.reset();
    conversions.at(0).done({{"EUR", 1}});
}

// Each case runs one kind of row and compares every recorder, so an unexpected side effect fails
// too. A row either pastes through the paste callback, with no separate close, or acts elsewhere
// and closes the panel once.
TEST_F(PanelEngineTest, RowsThatPasteOpenOrWriteActAndClose)
{
    pasteboard.writeText("старое");
    struct Case {
        Kind kind;
        std::vector<Pasted> pasted;
        std::vector<platform::sim::RecordingWorkspace::Call> calls;
        std::optional<std::string> clipboard; // after the row ran
        int closed;
    };
    Case cases[] = {
        {Kind::transform(lexora::TextTransform::uppercase), {{"ВЫДЕЛЕНО", std::nullopt}}, {}, "старое", 0},
        {Kind::insert("вставка"), {{"вставка", std::nullopt}}, {}, "старое", 0},
        {Kind::open("https://example.org"), {}, {{"open", "https://example.org", ""}}, "старое", 1},
        {Kind::openWith("https://example.org", "firefox"), {},
            {{"openWith", "https://example.org", "firefox"}}, "старое", 1},
        {Kind::reveal("/tmp/файл"), {}, {{"reveal", "/tmp/файл", ""}}, "старое", 1},
        {Kind::copy("копия"), {}, {}, "копия", 1},
        {Kind::appendToClipboard(), {}, {}, "старое\nвыделено", 1},
        {Kind::pastePlain(), {{"старое", std::nullopt}}, {}, "старое", 0},
        {Kind::snippet({"S", "sig", "Из {Приложение}"}), {{"Из Редактор", std::nullopt}}, {}, "старое", 0},
    };
    for (Case& c : cases) {
        // The copying cases change the pasteboard, and the recorders keep their entries, so
        // everything is reset before the next case. Appending and plain pasting work on this
        // pasteboard text, not on the clipboard text in the captured context.
        pasteboard.writeText("старое");
        pasted.clear();
        workspace.calls.clear();
        closed = 0;
        open({row(PanelItemID::dynamic("r"), Section::smart, "Строка", c.kind)});
        panel->activate(0);
        SCOPED_TRACE(static_cast<int>(c.kind.kind()));
        EXPECT_EQ(pasted, c.pasted);
        EXPECT_EQ(workspace.calls, c.calls);
        EXPECT_EQ(lexora::Clipboard::string(), c.clipboard);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(panel->screen(), Screen::list);
    }
}

// Copied and appended text is written as one item with one type, replacing what was there.
TEST_F(PanelEngineTest, CopiedTextIsPlainAndUnmarked)
{
    for (Kind kind : {Kind::copy("копия"), Kind::appendToClipboard()}) {
        // Empties the pasteboard, so appending has nothing to join to; with text present the two
        // parts are separated by a line feed.
        pasteboard.write({});
        open({row(PanelItemID::dynamic("r"), Section::smart, "Строка", kind)});
        panel->activate(0);
        EXPECT_EQ(pasteboard.items().size(), 1u);
        EXPECT_EQ(pasteboard.items().at(0).size(), 1u) << "the plain-text type only";
        EXPECT_EQ(lexora::Clipboard::string(), kind.kind() == Kind::Case::copy ? "копия" : "выделено")
            << "an empty clipboard takes no leading line feed";
    }
}

// The captured context still holds clipboard text here, but the row reads the pasteboard at the
// moment it runs. Finding nothing, it neither pastes nor closes.
TEST_F(PanelEngineTest, PastingPlainTextWithAnEmptyClipboardLeavesThePanelOpen)
{
    pasteboard.write({});
    open({row(PanelItemID::pastePlain(), Section::clipboard, "Без форматирования", Kind::pastePlain())});
    panel->activate(0);
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(closed, 0);
}

TEST_F(PanelEngineTest, AFailedOpenIsLogged)
{
    workspace.succeeds = false;
    // Clears earlier entries so that the count below covers this one failure only.
    orvane::DiagnosticsTesting::clearUnifiedLog();
    open({row(
        PanelItemID::dynamic("map"), Section::smart, "Показать на карте", Kind::open("maps://?q=Kyiv"))});
    panel->activate(0);
    orvane::Log::flush();
    auto entries = orvane::DiagnosticsTesting::unifiedLogEntries();
    ASSERT_EQ(entries.size(), 1u);
    // The message names just the scheme: the query with the place searched for stays out of the
    // log.
    EXPECT_EQ(entries[0].message, "Панель: не удалось открыть адрес maps:");
}

TEST_F(PanelEngineTest, AnUnavailableRowOnlyShowsItsReason)
{
    open({row(transform("a"), Section::transform, "A", Kind::insert("x"), "Нужен выделенный текст")});
    // Unavailable rows are hidden in the plain list, so a search is needed to bring this one to
    // index 0.
    panel->setQuery("a");
    panel->activate(0);
    EXPECT_EQ(panel->notice(), "Нужен выделенный текст");
    EXPECT_TRUE(pasted.empty());
    // A row that did not run must not become recent.
    EXPECT_TRUE(model.history.recent.get().empty());
}

// Each showing schedules its own clearing, which removes the notice only if it still has the text
// it was scheduled for.
TEST_F(PanelEngineTest, NoticesClearThemselvesAfterTwoAndAHalfSeconds)
{
    auto unavailable = [](std::string reason) {
        return row(PanelItemID::dynamic(reason), Section::smart, reason, Kind::insert("x"), reason);
    };
    open({unavailable("первое"), unavailable("второе")});
    // This letter occurs in both titles, so both unavailable rows are listed, at indices 0 and 1.
    panel->setQuery("о");

    panel->activate(0);
    loop.advance(2490ms);
    EXPECT_EQ(panel->notice(), "первое");
    loop.advance(10ms);
    EXPECT_EQ(panel->notice(), std::nullopt);

    // The same text again: the first showing's clearing takes it.
    panel->activate(0);
    loop.advance(1000ms);
    panel->activate(0);
    // 1000 + 1500 ms after the first activation its clearing is due. The second showing has the
    // same text, so it goes as well, after only 1.5 seconds.
    loop.advance(1500ms);
    EXPECT_EQ(panel->notice(), std::nullopt);

    // A different notice is left to its own clearing.
    panel->activate(0);
    loop.advance(1000ms);
    panel->activate(1);
    // The first notice's clearing is due now but finds another text and leaves it. The second
    // notice, shown at 1000 ms, goes at 3500 ms.
    loop.advance(1500ms);
    EXPECT_EQ(panel->notice(), "второе");
    loop.advance(1000ms);
    EXPECT_EQ(panel->notice(), std::nullopt);
}

// A notice must not outlive the situation it explains: running an available row removes it at
// once, and so does opening the list again.
TEST_F(PanelEngineTest, AnAvailableRowOrANewOpeningClearsTheNotice)
{
    open({row(transform("a"), Section::transform, "A", Kind::insert("x"), "нет"),
        row(transform("b"), Section::transform, "B", Kind::insert("b"))});
    panel->setQuery("a");
    panel->activate(0);
    panel->setQuery("b");
    panel->activate(0);
    EXPECT_EQ(panel->notice(), std::nullopt);

    panel->setQuery("a");
    panel->activate(0);
    open({});
    EXPECT_EQ(panel->notice(), std::nullopt);
}

TEST_F(PanelEngineTest, UsingACalculatorRowRemembersTheExpression)
{
    open({});
    panel->setQuery("6*7=");
    // Index 1 is the row with the bare result; index 0 shows the whole equation.
    panel->activate(1);
    EXPECT_EQ(lexora::Clipboard::string(), "42");
    // History stores the expression, not the row that was used, so whichever form was copied, the
    // next opening can evaluate it again.
    EXPECT_EQ(model.history.recent.get(), std::vector{PanelItemID::calculation("6*7")});

    open({});
    EXPECT_EQ(visible(), std::vector<std::string>{"6*7 = 42"});
}

// Running an AI row switches the screen and enters history straight away, before the provider has
// answered.
TEST_F(PanelEngineTest, AnAIRowRunsAndShowsTheResultScreen)
{
    AIAction translate = action("Перевод", "Переведи {Выделенный текст}");
    open({row(PanelItemID::aiAction(translate.id), Section::ai, "Перевод", Kind::ai(translate))});
    panel->activate(0);
    EXPECT_EQ(panel->screen(), Screen::result);
    ASSERT_EQ(provider->calls->size(), 1u);
    // The placeholder in the prompt was replaced with the selected text before the request was
    // sent.
    EXPECT_NE(provider->calls->at(0).request.user.find("выделено"), std::string::npos);
    EXPECT_EQ(panel->ai().result()->title, "Перевод");
    EXPECT_EQ(model.history.recent.get(), std::vector{PanelItemID::aiAction(translate.id)});
}

// The query is trimmed for matching only. The command goes into the title and the request as
// typed, outer blanks included.
TEST_F(PanelEngineTest, AFreeCommandKeepsItsBlanks)
{
    open({});
    panel->setQuery("  сократи ");
    panel->activate(0);
    EXPECT_EQ(panel->screen(), Screen::result);
    EXPECT_EQ(panel->ai().result()->title, "  сократи ");
    ASSERT_EQ(provider->calls->size(), 1u);
    EXPECT_NE(provider->calls->at(0).request.user.find("  сократи "), std::string::npos);
}

// Statistics are computed locally: they use the result screen but send no request, and the
// information flag marks them as no AI answer.
TEST_F(PanelEngineTest, StatisticsAreAnInformationResult)
{
    open({row(PanelItemID::stats(), Section::other, "Статистика", Kind::stats())}, "два слова");
    panel->activate(0);
    EXPECT_EQ(panel->screen(), Screen::result);
    const auto& result = *panel->ai().result();
    EXPECT_EQ(result.title, "Статистика текста");
    EXPECT_EQ(result.text, lexora::TextStats("два слова").summary());
    EXPECT_TRUE(result.isInfo);
    EXPECT_EQ(result.mode, lexora::ResultMode::preview);
    EXPECT_TRUE(provider->calls->empty());
}

// Running an action directly skips the list, so missing input has to be explained on the result
// screen. A placeholder decides which text is required; a prompt without one, as in the third
// case, accepts either the selection or the clipboard and fails only when both are empty.
TEST_F(PanelEngineTest, ADirectActionWithoutItsTextExplainsAndCannotBeRetried)
{
    struct Case {
        std::string prompt;
        std::string selection;
        std::string clipboard;
        std::string error;
    };
    const Case cases[] = {
        {"Переведи {Выделенный текст}", "", "буфер", "Нужен выделенный текст"},
        {"Разбери {Буфер обмена}", "текст", "", "Нужен текст в буфере обмена"},
        {"Исправь", "", "", "Нужен выделенный текст или текст в буфере"},
    };
    // An earlier run that a retry must not repeat.
    open({});
    panel->runDirect(action("Ранее", "Ответь"));
    ASSERT_EQ(provider->calls->size(), 1u);

    for (const Case& c : cases) {
        CapturedContext context = capture(c.selection);
        context.clipboard = c.clipboard;
        panel->prepareList(context);
        panel->runDirect(action("Действие", c.prompt));
        EXPECT_EQ(panel->screen(), Screen::result);
        ASSERT_TRUE(panel->ai().result());
        EXPECT_EQ(panel->ai().result()->error, c.error);
        EXPECT_FALSE(panel->ai().result()->canRetry);
        // A retry must do nothing here. If the request from the earlier run were still remembered,
        // this would send it again and the final count would exceed 1.
        panel->ai().retry();
        panel->toggleActionsMenu();
        // The menu is left open, so starting the next case has to close it; otherwise the next
        // toggle would close the menu instead of opening it.
        EXPECT_EQ(entryIDs(panel->menu()), (std::vector<std::string>{"back", "settings"}));
    }
    EXPECT_EQ(provider->calls->size(), 1u);
}

// A stored answer has no request behind it, so it can be read and inserted but not retried.
TEST_F(PanelEngineTest, TheLastAnswerIsShownAgainInPreview)
{
    open({});
    panel->showLastResult();
    EXPECT_EQ(panel->screen(), Screen::list) << "no answer yet";

    model.history.lastResult.set(lexora::PanelHistoryStore::LastResult{"Перевод", "Hello", true});
    for (std::optional<bool> editable :
        {std::optional<bool>(true), std::optional<bool>(), std::optional<bool>(false)}) {
        panel->prepareList(capture("", editable));
        panel->showLastResult();
        EXPECT_EQ(panel->screen(), Screen::result);
        const auto& result = *panel->ai().result();
        EXPECT_EQ(result.title, "Последний результат: Перевод");
        EXPECT_EQ(result.text, "Hello");
        EXPECT_TRUE(result.isMarkdown);
        EXPECT_FALSE(result.canRetry);
        // Only a definite "not editable" forbids insertion; an unknown state still allows it.
        EXPECT_EQ(result.canInsert, editable != false);
    }
}

TEST_F(PanelEngineTest, TheEmojiRowOpensThePickerWhichPastesThroughThePanel)
{
    open({row(PanelItemID::emoji(), Section::other, "Эмодзи", Kind::emoji())});
    panel->toggleActionsMenu();
    panel->activate(0);
    EXPECT_EQ(panel->screen(), Screen::emoji);
    EXPECT_FALSE(panel->menu()) << "the list's menu would take the emoji screen's Return";
    panel->emoji().insertNumber(1);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].html, std::nullopt);
}

// The menu describes the row it was opened for, so it must not stay over the result screen.
TEST_F(PanelEngineTest, ActivatingARowClosesTheMenu)
{
    AIAction translate = action("Перевод", "Переведи {Выделенный текст}");
    open({row(PanelItemID::aiAction(translate.id), Section::ai, "Перевод", Kind::ai(translate))});
    panel->toggleActionsMenu();
    panel->activate(0);
    EXPECT_EQ(panel->screen(), Screen::result);
    EXPECT_FALSE(panel->menu());
}

// Pinning is offered for rows with a lasting id, forgetting only for rows in the recent list, and
// editing for snippets and AI actions. A dynamic row gets none of these.
TEST_F(PanelEngineTest, TheListMenuOffersWhatSuitsTheRow)
{
    AIAction translate = action("Перевод", "Переведи");
    lexora::Snippet signature{"S1", "sig", "С уважением"};
    struct Case {
        PanelItem item;
        bool pinned;
        bool recent;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {row(PanelItemID::snippet("S1"), Section::snippets, "Подпись", Kind::snippet(signature)), true, true,
            {"run", "pin:Открепить", "forget", "edit", "settings"}},
        {row(PanelItemID::aiAction(translate.id), Section::ai, "Перевод", Kind::ai(translate)), false, true,
            {"run", "pin:Закрепить наверху", "forget", "edit", "settings"}},
        {row(PanelItemID::dynamic("link"), Section::smart, "Ссылка", Kind::open("https://x.org")), false,
            false, {"run", "settings"}},
    };
    for (const Case& c : cases) {
        // Pins and recent uses persist between openings, so each case starts from an empty
        // history.
        model.history.pinned.set({});
        model.history.recent.set({});
        if (c.pinned)
            pin(c.item.id);
        if (c.recent)
            use(c.item.id);
        open({c.item});
        panel->toggleActionsMenu();
        ASSERT_TRUE(panel->menu());
        EXPECT_EQ(panel->menu()->title, c.item.title);
        EXPECT_EQ(entryIDs(panel->menu()), c.entries);
    }

    open({});
    panel->setQuery("2+3");
    panel->toggleActionsMenu();
    EXPECT_EQ(entryIDs(panel->menu()), (std::vector<std::string>{"run", "settings"})) << "a calculator row";

    open({});
    panel->toggleActionsMenu();
    // With no row to name, the menu takes the application's name and keeps only the entry that
    // needs no row.
    EXPECT_EQ(panel->menu()->title, "Lexora");
    EXPECT_EQ(entryIDs(panel->menu()), std::vector<std::string>{"settings"});
    panel->toggleActionsMenu();
    EXPECT_FALSE(panel->menu());
}

// Indices shift as history changes, so each step depends on the ones before it. The snippet stays
// the leading row throughout, first as recent and then as pinned.
TEST_F(PanelEngineTest, MenuEntriesActAfterTheMenuCloses)
{
    AIAction translate = action("Перевод", "Переведи");
    lexora::Snippet signature{"S1", "sig", "С уважением"};
    open({row(PanelItemID::aiAction(translate.id), Section::ai, "Перевод", Kind::ai(translate)),
        row(PanelItemID::snippet("S1"), Section::snippets, "Подпись", Kind::snippet(signature))});
    use(PanelItemID::snippet("S1"));

    panel->toggleActionsMenu(); // the snippet, recent, leads
    panel->moveMenuSelection(-1);
    EXPECT_EQ(panel->menu()->selection, 4) << "up from the first entry wraps";
    panel->runMenuEntry(9);
    EXPECT_TRUE(panel->menu()) << "an index out of range runs nothing";
    // No index means the selected entry, which after the wrap is settings. The settings entry
    // opens the window without naming a section and closes the panel; the edit entry later names
    // the snippets section.
    panel->runMenuEntry(std::nullopt);
    EXPECT_FALSE(panel->menu());
    ASSERT_EQ(opener.settings.size(), 1u);
    EXPECT_EQ(opener.settings[0], std::nullopt);
    EXPECT_EQ(closed, 1);

    panel->toggleActionsMenu();
    panel->runMenuEntry(1); // pin
    EXPECT_EQ(model.history.pinned.get(), std::vector{PanelItemID::snippet("S1")});
    panel->toggleActionsMenu();
    panel->runMenuEntry(2); // forget
    EXPECT_TRUE(model.history.recent.get().empty());
    panel->toggleActionsMenu();
    // With forget gone the menu is run, pin, edit, settings, so edit has moved from index 3 to 2.
    panel->runMenuEntry(2); // edit, now that it is no longer recent
    EXPECT_EQ(opener.settings.back(), lexora::SettingsSection::snippets);

    panel->toggleActionsMenu();
    panel->runMenuEntry(0); // run
    EXPECT_EQ(pasted, (std::vector<Pasted>{{"С уважением", std::nullopt}}));

    panel->toggleActionsMenu();
    // Copied out because the menu and its entries are destroyed with the engine. The copied action
    // has to check that the engine still exists.
    auto kept = panel->menu()->entries.at(0).run;
    panel.reset();
    kept(); // the model is gone: nothing happens
    EXPECT_EQ(pasted.size(), 1u);
}

// The entries follow the state of the answer: copying appears once there is a finished answer, the
// plain variant only for Markdown, and retry only when a request can be repeated.
TEST_F(PanelEngineTest, TheResultMenuFollowsTheAnswer)
{
    // Kept formatting makes the answer Markdown.
    AIAction translate = action("Перевод", "Переведи {Выделенный текст}");
    translate.keepFormatting = true;
    offered = {row(PanelItemID::aiAction(translate.id), Section::ai, "Перевод", Kind::ai(translate))};
    CapturedContext rich = capture("выделено");
    rich.selectionRich = lexora::RichData{"<p>выделено</p>", std::nullopt, std::nullopt};
    panel->prepareList(rich);
    panel->activate(0);
    panel->toggleActionsMenu();
    EXPECT_EQ(panel->menu()->title, "Перевод");
    EXPECT_EQ(entryIDs(panel->menu()), (std::vector<std::string>{"retry", "back", "settings"}))
        << "streaming";
    panel->toggleActionsMenu();

    provider->calls->back().producer.yield("**Hello** ");
    provider->calls->back().producer.finish();
    // The answer is delivered through the event loop, so the result is not complete until the loop
    // has run.
    loop.drain();
    panel->toggleActionsMenu();
    EXPECT_EQ(
        entryIDs(panel->menu()), (std::vector<std::string>{"copy", "plain", "retry", "back", "settings"}));
    panel->runMenuEntry(0);
    // The plain text on the clipboard has neither the Markdown marks nor the trailing blank of the
    // streamed answer.
    EXPECT_EQ(lexora::Clipboard::string(), "Hello");
    EXPECT_EQ(closed, 1);

    // Runs the same row again, which makes the second request; the retry below makes the third.
    panel->activate(0);
    provider->calls->back().producer.fail(std::make_exception_ptr(lexora::LLMError::network("сеть")));
    loop.drain();
    panel->toggleActionsMenu();
    EXPECT_EQ(entryIDs(panel->menu()), (std::vector<std::string>{"retry", "back", "settings"})) << "failed";
    panel->runMenuEntry(0);
    EXPECT_EQ(provider->calls->size(), 3u);
    panel->toggleActionsMenu();
    panel->runMenuEntry(1); // back
    EXPECT_EQ(panel->screen(), Screen::list);
    EXPECT_FALSE(panel->ai().result());

    open({row(PanelItemID::stats(), Section::other, "Статистика", Kind::stats())});
    panel->activate(0);
    panel->toggleActionsMenu();
    EXPECT_EQ(entryIDs(panel->menu()), (std::vector<std::string>{"copy", "back", "settings"}))
        << "information";
}

// Going back drops the result but keeps the query, so the user returns to the same search.
TEST_F(PanelEngineTest, BackToTheListKeepsItAsItWasLeft)
{
    open({row(transform("a"), Section::transform, "A"), row(transform("b"), Section::transform, "Б")});
    panel->setQuery("б");
    // Nothing is stored yet, so this call leaves the list on screen; the one after the answer is
    // stored switches to the result.
    panel->showLastResult();
    model.history.lastResult.set(lexora::PanelHistoryStore::LastResult{"Перевод", "Hello", false});
    panel->showLastResult();
    int64_t focus = panel->focusToken();
    panel->backToList();
    EXPECT_EQ(panel->screen(), Screen::list);
    EXPECT_EQ(panel->query(), "б");
    // The token grows by one on return, a change that can be noticed even though the query is the
    // same.
    EXPECT_EQ(panel->focusToken(), focus + 1);
    EXPECT_FALSE(panel->ai().result());
}

} // namespace
