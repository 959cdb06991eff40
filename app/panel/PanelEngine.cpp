/*
 * Holds the state behind the action panel and decides what it shows and what a chosen row does. An
 * opening goes through `prepareList` or `prepareEmoji`, which take over the captured context;
 * query and history then shape `visibleItems`, and `activate` carries out a row by pasting,
 * copying, opening something or switching screens. Changes are reported through `touch`, and
 * operations with several of them wrap themselves in a `Batch`, so observers get one signal at the
 * end. A late conversion answer checks that its engine and opening are still current.
 */
#include "app/panel/PanelEngine.h"

#include "app/panel/AIActionsProvider.h"
#include "app/panel/PanelProviders.h"
#include "app/runtime/AppModel.h"
#include "app/runtime/WindowOpener.h"
#include "app/textio/Clipboard.h"
#include "base/Text.h"
#include "base/TextTrim.h"
#include "core/actions/PromptTemplate.h"
#include "core/detect/TextDetector.h"
#include "core/panel/PanelSearch.h"
#include "core/panel/SearchText.h"
#include "core/transform/TextTransform.h"
#include "kit/diagnostics/Log.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace lexora {

// Collects the changes of one operation, so that observers are told once, after it.
class PanelEngine::Batch {
public:
    explicit Batch(PanelEngine& model)
        : model_(model)
    {
        ++model_.batchDepth_;
    }
    ~Batch()
    {
        // Batches nest: the outermost one emits, and only if something was touched. Depth and flag
        // are back at rest before the signal goes out, so a change made by an observer sends a
        // signal of its own.
        if (--model_.batchDepth_ == 0 && std::exchange(model_.dirty_, false))
            model_.changed.emit();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    PanelEngine& model_;
};

namespace {

bool hasText(std::string_view text) { return !base::trimmed(text).empty(); }

std::string schemeOf(std::string_view url)
{
    // The part before the first colon, such as "https", or nothing without a colon. The log gets
    // this instead of the whole address.
    auto colon = url.find(':');
    return std::string(colon == std::string_view::npos ? std::string_view() : url.substr(0, colon));
}

} // namespace

PanelEngine::CurrencyService PanelEngine::sharedRates()
{
    return {[](double amount, const std::string& from, const std::vector<std::string>& to,
                std::function<void(std::vector<CurrencyRates::Conversion>)> done) {
                CurrencyRates::shared().convert(amount, from, to, std::move(done));
            },
        CurrencyRates::shared().serviceHost()};
}

// Without an item source the rows come from `PanelProviders::items`. Pins and recents are watched
// because `visibleItems` reads both afresh, so a change in the history alters the list without any
// setter here running.
PanelEngine::PanelEngine(
    AppModel& app, std::shared_ptr<const RichTextReader> reader, CurrencyService rates, ItemSource items)
    : app_(app)
    , rates_(std::move(rates))
    , items_(items ? std::move(items) : ItemSource([](const CapturedContext& capture, AppModel& model) {
        return PanelProviders::items(capture, model);
    }))
    , ai_(app, std::move(reader))
    , emoji_(app.emoji)
{
    ai_.close = [this] { close(); };
    pinnedWatch_ = app_.history.pinned.subscribe([this](const auto&) { touch(); });
    recentWatch_ = app_.history.recent.subscribe([this](const auto&) { touch(); });
}

PanelEngine::~PanelEngine() { *alive_ = false; }

void PanelEngine::touch()
{
    // Inside a batch the change is noted for the outermost batch to report; outside one it is
    // reported at once.
    if (batchDepth_ > 0)
        dirty_ = true;
    else
        changed.emit();
}

namespace {

// One entry per row in the same order, so texts and rows are matched by position. A snippet also
// gets a body, which lets a search find it by its contents.
std::vector<PanelEngine::SearchTexts> foldedTexts(std::span<const PanelItem> rows)
{
    std::vector<PanelEngine::SearchTexts> texts;
    texts.reserve(rows.size());
    for (const PanelItem& row : rows) {
        std::optional<std::string> body;
        if (row.kind.kind() == PanelItem::Kind::Case::snippet)
            body = SearchText::folded(row.kind.snippetValue().text);
        texts.push_back({SearchText::folded(row.title), std::move(body)});
    }
    return texts;
}

} // namespace

void PanelEngine::insertItems(std::vector<PanelItem> rows)
{
    // Texts already folded must stay parallel to `allItems_`, so the new ones go to the front as
    // well, and they are folded before the rows are moved from. If nothing is folded yet,
    // `searchTexts` does the whole list later.
    if (searchTexts_) {
        std::vector<SearchTexts> texts = foldedTexts(rows);
        searchTexts_->insert(searchTexts_->begin(), std::make_move_iterator(texts.begin()),
            std::make_move_iterator(texts.end()));
    }
    if (allItems_.empty())
        allItems_ = std::move(rows);
    else
        allItems_.insert(
            allItems_.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    touch();
}

const std::vector<PanelEngine::SearchTexts>& PanelEngine::searchTexts() const
{
    // Built on first use and kept until `prepareList` drops it, so further keystrokes fold the
    // query and not the rows.
    if (!searchTexts_)
        searchTexts_ = foldedTexts(allItems_);
    return *searchTexts_;
}

void PanelEngine::setQuery(std::string query)
{
    // An equal query leaves the menu and the selection alone, which is why `prepareList` resets
    // those two itself.
    if (query == query_)
        return;
    Batch batch(*this);
    query_ = std::move(query);
    touch();
    setMenu(std::nullopt);
    // A position in the old query's rows means nothing in the new ones, so the selection starts at
    // the top again.
    setSelection(0);
    auto calculation = Calculation::fromQuery(query_);
    if (calculation != calculation_) {
        calculation_ = std::move(calculation);
        touch();
    }
}

void PanelEngine::setSelection(int64_t selection) { assign(selection_, selection); }

void PanelEngine::setCommandHeld(bool held) { assign(commandHeld_, held); }

void PanelEngine::setScreen(Screen screen) { assign(screen_, screen); }

void PanelEngine::setMenu(std::optional<ActionsMenu> menu)
{
    // Reports a change without comparing, even when an absent menu is cleared again; within a
    // batch that still ends in one signal.
    menu_ = std::move(menu);
    touch();
}

void PanelEngine::setNotice(std::optional<std::string> notice) { assign(notice_, std::move(notice)); }

void PanelEngine::bumpFocus()
{
    // A counter and not a flag, so a second request in a row is still a new value to whoever
    // compares it.
    ++focusToken_;
    touch();
}

// Blank input is no search: the same trimming makes `visibleItems` show the plain list for it.
bool PanelEngine::isSearching() const { return !base::trimmedSpaces(query_).empty(); }

void PanelEngine::openSettingsThrough(WindowOpener& opener)
{
    // The panel closes before the settings appear. The opener is held by reference and must
    // outlive this callback.
    openSettings = [this, &opener](std::optional<SettingsSection> section) {
        close();
        opener.showSettings(section);
    };
}

void PanelEngine::setPasteAndClose(AIRunner::PasteAndClose pasteAndClose)
{
    // The callback is copied to three users: rows activated here, the AI runner and the emoji
    // screen, whose text goes without HTML. Replacing it has to go through this method, or they
    // would differ.
    pasteAndClose_ = std::move(pasteAndClose);
    ai_.pasteAndClose = pasteAndClose_;
    emoji_.insert = [paste = pasteAndClose_](const std::string& text) { paste(text, std::nullopt); };
}

void PanelEngine::prepareList(const CapturedContext& context)
{
    Batch batch(*this);
    ai_.reset();
    // Each opening gets a new number. A conversion answer still on its way carries the old one and
    // is dropped, so this must change before `loadConversions` below notes it.
    ++openID_;
    setNotice(std::nullopt);
    setMenu(std::nullopt);
    context_ = context;
    captureRest_ = nullptr;
    touch();
    setQuery("");
    setSelection(0);
    setScreen(Screen::list);
    allItems_.clear();
    // Folded at the first search, or once the panel has drawn its first frame.
    searchTexts_.reset();
    // The source reads `context_`, so that is set first. The old folded texts must be gone too, or
    // the new rows' texts would be put in front of texts whose rows were cleared.
    insertItems(items_(context_, app_));
    bumpFocus();
    auto quantity = TextDetector::analyze(context_.text).quantity;
    // Asked for last, when the list screen is already set, because the answer checks for that
    // screen. Its rows land above those listed here.
    if (quantity && quantity->isMoney())
        loadConversions(quantity->amount(), quantity->currency());
}

void PanelEngine::loadConversions(double amount, const std::string& currency)
{
    if (!rates_.convert)
        return;
    std::vector<std::string> targets = app_.settings.currencies.get();
    int64_t openID = openID_;
    // The callback holds a weak handle beside `this`; when the lock fails the engine is gone, and
    // nothing of it is touched.
    std::weak_ptr<bool> alive = alive_;
    rates_.convert(
        amount, currency, targets, [this, alive, openID](std::vector<CurrencyRates::Conversion> pairs) {
            // An answer for an earlier opening, or for another screen, is never shown.
            if (!alive.lock() || openID != openID_ || screen_ != Screen::list)
                return;
            Batch batch(*this);
            std::vector<PanelItem> rows;
            for (const auto& pair : pairs) {
                // Rounded to two decimals: 12.3456 becomes 1234.56, then 1235, then 12.35. The
                // same text is shown in the title and inserted.
                std::string amountText
                    = formatPanelNumber(std::round(pair.value * 100) / 100) + " " + pair.code;
                rows.push_back({PanelItemID::dynamic("fx." + pair.code), PanelItem::Section::smart,
                    "= " + amountText, "Вставить · курс " + rates_.host, "dollarsign.arrow.circlepath",
                    PanelItem::Kind::insert(amountText), std::nullopt});
            }
            insertItems(std::move(rows));
        });
}

void PanelEngine::prepareEmoji(const CapturedContext& context)
{
    Batch batch(*this);
    ai_.reset();
    // Conversion answers for the list are dropped from here on. The list's rows, query and
    // selection stay as they stood, and `backToList` shows them again.
    ++openID_;
    context_ = context;
    captureRest_ = nullptr;
    touch();
    emoji_.reset();
    // A menu opened over the list must not take the emoji screen's Return.
    setMenu(std::nullopt);
    setScreen(Screen::emoji);
    bumpFocus();
}

void PanelEngine::backToList()
{
    // The opening's number is kept, so a conversion answer arriving after the return can still add
    // its rows.
    Batch batch(*this);
    ai_.reset();
    setMenu(std::nullopt);
    setScreen(Screen::list);
    bumpFocus();
}

std::vector<PanelItem> PanelEngine::visibleItems() const
{
    // Rows are chosen by their position in `allItems_` and copied once, into the result: this
    // runs at every keystroke.
    const auto& pinned = app_.history.pinned.get();
    const auto& recent = app_.history.recent.get();
    std::string_view q = base::trimmedSpaces(query_);
    std::vector<PanelItem> rows;

    if (q.empty()) {
        std::vector<bool> taken(allItems_.size(), false);
        // Rows that cannot run count as taken from the start, which hides them from the plain
        // list; a search still finds them.
        for (size_t i = 0; i < allItems_.size(); ++i)
            taken[i] = allItems_[i].unavailable.has_value();
        // Copies the first free row with this id into the result and marks it taken. Pins go
        // first, so with A pinned and A, B recent, A appears under the pins and B under the
        // recents.
        auto take = [&](const PanelItemID& id, PanelItem::Section section) {
            for (size_t i = 0; i < allItems_.size(); ++i) {
                if (!taken[i] && allItems_[i].id == id) {
                    taken[i] = true;
                    rows.push_back(allItems_[i]);
                    rows.back().section = section;
                    return true;
                }
            }
            return false;
        };

        for (const PanelItemID& id : pinned)
            take(id, PanelItem::Section::pinned);

        // Counts rows that were really added: a recent id that is already pinned, unavailable or
        // no longer offered does not use up a place.
        size_t recentRows = 0;
        for (const PanelItemID& id : recent) {
            if (recentRows >= kRecentRows)
                break;
            std::optional<Calculation> recalled;
            // The history keeps the expression, not its result, so the value is worked out again
            // here. Text that no longer parses is looked up among the rows like any other id.
            if (id.kind() == PanelItemID::Case::calculation)
                recalled = Calculation::fromQuery(id.text());
            if (recalled) {
                std::string result = formatPanelNumber(recalled->value);
                rows.push_back({PanelItemID::calculation(recalled->expression), PanelItem::Section::recent,
                    recalled->expression + " = " + result, "Расчёт · скопировать результат", "equal.circle",
                    PanelItem::Kind::copy(result), std::nullopt});
                ++recentRows;
            } else if (take(id, PanelItem::Section::recent)) {
                ++recentRows;
            }
        }

        std::vector<size_t> rest;
        for (size_t i = 0; i < allItems_.size(); ++i)
            if (!taken[i])
                rest.push_back(i);
        // Positions ascend, so the stable sort keeps the providers' order within a section.
        std::stable_sort(rest.begin(), rest.end(), [&](size_t a, size_t b) {
            return static_cast<int>(allItems_[a].section) < static_cast<int>(allItems_[b].section);
        });
        rows.reserve(rows.size() + rest.size());
        for (size_t i : rest)
            rows.push_back(allItems_[i]);
        return rows;
    }

    struct Scored {
        size_t position;
        double score;
    };
    std::vector<Scored> scored;
    std::string folded = SearchText::folded(q);
    const std::vector<SearchTexts>& searchTexts = this->searchTexts();
    for (size_t position = 0; position < allItems_.size(); ++position) {
        const PanelItem& item = allItems_[position];
        const SearchTexts& texts = searchTexts[position];
        double score = PanelSearch::scoreFolded(folded, texts.title, texts.body);
        // Tested before the bonuses, so neither a pin nor recent use can bring in a row that does
        // not match.
        if (score <= 0)
            continue;
        // A match of 1.0 that is pinned and used last scores 1.0 + 2.0 + 1.5 = 4.5, and each place
        // further back in the recents takes off 0.1. Being unavailable costs 3.0, which lowers a
        // row but does not remove it.
        if (std::find(pinned.begin(), pinned.end(), item.id) != pinned.end())
            score += 2.0;
        if (auto at = std::find(recent.begin(), recent.end(), item.id); at != recent.end())
            score += 1.5 - 0.1 * static_cast<double>(at - recent.begin());
        if (item.unavailable)
            score -= 3.0;
        scored.push_back({position, score});
    }
    std::stable_sort(
        scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });

    // Calculation rows lead whatever the scores say, and the free command closes the list, so a
    // search has at least one row to activate.
    if (calculation_)
        rows = calculation_->items();
    rows.reserve(rows.size() + scored.size() + 1);
    for (const Scored& row : scored)
        rows.push_back(allItems_[row.position]);
    rows.push_back({PanelItemID::freeCommand(), PanelItem::Section::ai, "Спросить ИИ: " + query_,
        hasText(context_.text) ? "Применить к выделенному тексту" : "Сгенерировать текст и вставить",
        "sparkles", PanelItem::Kind::freeCommand(query_), std::nullopt});
    return rows;
}

void PanelEngine::moveSelection(int64_t delta)
{
    auto n = static_cast<int64_t>(visibleItems().size());
    if (n == 0)
        return;
    Batch batch(*this);
    // Adding n wraps a step back: with 5 rows, -1 from 0 gives 4, and +1 from 4 gives 0. This
    // holds for steps back of up to n; beyond that the remainder would turn negative.
    setSelection((selection_ + delta + n) % n);
}

void PanelEngine::togglePinSelected()
{
    auto rows = visibleItems();
    if (selection_ < 0 || selection_ >= static_cast<int64_t>(rows.size()))
        return;
    const PanelItemID& id = rows[static_cast<size_t>(selection_)].id;
    if (id.isPinnable())
        togglePin(id);
}

void PanelEngine::togglePin(const PanelItemID& id)
{
    Batch batch(*this);
    app_.history.togglePin(id);
    // The selection follows the row to its new place.
    auto rows = visibleItems();
    auto at = std::find_if(rows.begin(), rows.end(), [&](const PanelItem& row) { return row.id == id; });
    // If the row is not listed now, the selection stays where it was.
    if (at != rows.end())
        setSelection(at - rows.begin());
}

void PanelEngine::activate(int64_t index)
{
    auto rows = visibleItems();
    // An index outside the rows does nothing. The row passed on lives in the local copy, so it
    // stays valid while `activate` changes the list.
    if (index >= 0 && index < static_cast<int64_t>(rows.size()))
        activate(rows[static_cast<size_t>(index)]);
}

void PanelEngine::showNotice(const std::string& text)
{
    setNotice(text);
    // Fired timers are cleared out here, at the next notice, and not in their own callback, which
    // would destroy a closure while it runs.
    std::erase_if(noticeTimers_, [](const NoticeTimer& timer) { return timer.fired; });
    uint64_t id = nextNoticeID_++;
    noticeTimers_.push_back({id, base::mainLoop().postAfter(kNoticeDuration, [this, id, text] {
                                 // A newer notice with other words stays for its own timer. The
                                 // timer is then found by its id, since positions shift when fired
                                 // ones are erased.
                                 if (notice_ == text) {
                                     Batch batch(*this);
                                     setNotice(std::nullopt);
                                 }
                                 // Marked last: a notice shown by an observer above must not drop the timer
                                 // that is running.
                                 for (NoticeTimer& timer : noticeTimers_)
                                     if (timer.id == id)
                                         timer.fired = true;
                             })});
}

void PanelEngine::remember(const PanelItem& item)
{
    // The calculator row is stored as its expression, which lets `visibleItems` rebuild it in a
    // later opening; other rows are stored under their own id.
    if (item.id.kind() == PanelItemID::Case::calculator && calculation_)
        app_.history.recordUse(PanelItemID::calculation(calculation_->expression));
    else
        app_.history.recordUse(item.id);
}

void PanelEngine::readCaptureRest()
{
    // Emptied before the call, so the rest of a capture is read at most once.
    if (auto rest = std::exchange(captureRest_, nullptr))
        rest(context_);
}

void PanelEngine::runAction(const AIAction& action)
{
    // The remaining capture is read first, because the run takes `context_` right after it.
    readCaptureRest();
    ai_.run(
        {action.prompt, action.model, action.title, action.icon, action.mode, true, action.keepFormatting},
        context_);
    setScreen(Screen::result);
}

void PanelEngine::activate(const PanelItem& item)
{
    Batch batch(*this);
    // Whatever the row does, a menu left open would act on a screen it was not made for.
    setMenu(std::nullopt);
    if (item.unavailable) {
        showNotice(*item.unavailable);
        return;
    }
    setNotice(std::nullopt);
    // Recorded before the row acts, since acting may close the panel or change the screen. An
    // unavailable row has returned above and leaves no trace in the history.
    remember(item);

    using Case = PanelItem::Kind::Case;
    const PanelItem::Kind& kind = item.kind;
    switch (kind.kind()) {
    case Case::ai:
        runAction(kind.action());
        break;
    case Case::freeCommand: {
        // The same test chose the row's subtitle in `visibleItems`, so a selection of blanks
        // counts as none in both places.
        bool hasSelection = hasText(context_.text);
        ai_.run({AIAction::freeCommandPrompt(kind.text(), hasSelection), std::nullopt, kind.text(),
                    "sparkles", ResultMode::auto_, hasSelection, false},
            context_);
        setScreen(Screen::result);
        break;
    }
    case Case::transform:
        pasteAndClose_(lexora::apply(kind.transformValue(), context_.text), std::nullopt);
        break;
    case Case::open: {
        // What is needed from the row is copied out before `close`, here and in the two cases
        // below.
        std::string url = kind.text();
        close();
        // The row is gone with the panel; the log is the only trace of an address nothing opened.
        if (!platform::workspace().open(url))
            orvane::Log::warn("Панель: не удалось открыть адрес " + schemeOf(url) + ":");
        break;
    }
    case Case::openWith: {
        std::string url = kind.text();
        std::string app = kind.app();
        close();
        platform::workspace().openWith(url, app);
        break;
    }
    case Case::reveal: {
        std::string path = kind.text();
        close();
        platform::workspace().reveal(path);
        break;
    }
    case Case::insert:
        pasteAndClose_(kind.text(), std::nullopt);
        break;
    case Case::copy:
        Clipboard::copy(kind.text());
        close();
        break;
    case Case::snippet: {
        TemplateContext templateContext
            = app_.settings.templateContext(context_.text, context_.clipboard, context_.appName);
        // The template is filled in when the snippet is chosen, from this opening's selection,
        // clipboard and application name.
        pasteAndClose_(
            PromptTemplate::render(kind.snippetValue().text, templateContext, false), std::nullopt);
        break;
    }
    case Case::stats: {
        AIRunner::ResultState state;
        state.title = "Статистика текста";
        state.icon = "number";
        state.text = TextStats(context_.text).summary();
        state.mode = ResultMode::preview;
        // No AI run stands behind the statistics; this mark keeps retry and unformatted insertion
        // out of `resultMenuEntries`.
        state.isInfo = true;
        ai_.show(std::move(state));
        setScreen(Screen::result);
        break;
    }
    case Case::appendToClipboard: {
        // A secret is not copied again without its owner's mark: a concealed clipboard counts as empty.
        std::string current = Clipboard::isConcealed() ? "" : Clipboard::string().value_or("");
        // With "a" on the clipboard and "b" selected the result is "a", a line break, "b". An
        // empty clipboard gets the selection alone, without a leading break.
        Clipboard::copy(current.empty() ? context_.text : current + "\n" + context_.text);
        close();
        break;
    }
    case Case::pastePlain:
        // Without text on the clipboard nothing is pasted and the panel stays open.
        if (auto text = Clipboard::string())
            pasteAndClose_(*text, std::nullopt);
        break;
    case Case::emoji: {
        // A copy, because `prepareEmoji` takes a reference and assigns it to `context_`.
        CapturedContext context = context_;
        prepareEmoji(context);
        break;
    }
    case Case::lastResult:
        showLastResult();
        break;
    }
}

void PanelEngine::runDirect(const AIAction& action)
{
    Batch batch(*this);
    TemplateContext templateContext
        = app_.settings.templateContext(context_.text, context_.clipboard, context_.appName);
    // The prompt is checked against the prepared context, so that must be set before this call. If
    // something it requires is missing, the result screen says what, and no run starts.
    if (PromptTemplate::isSatisfied(action.prompt, templateContext)) {
        runAction(action);
        return;
    }
    AIRunner::ResultState state;
    state.title = action.title;
    state.icon = action.icon;
    state.error = AIActionsProvider::missingText(PromptTemplate::requirement(action.prompt));
    state.mode = action.mode;
    // Nothing ran, so a retry would repeat an older run with its old context.
    state.canRetry = false;
    ai_.show(std::move(state));
    setScreen(Screen::result);
}

void PanelEngine::showLastResult()
{
    const auto& last = app_.history.lastResult.get();
    // Without a stored result the screen stays as it is.
    if (!last)
        return;
    Batch batch(*this);
    AIRunner::ResultState state;
    state.title = "Последний результат: " + last->title;
    state.icon = "clock.arrow.circlepath";
    state.text = last->text;
    state.mode = ResultMode::preview;
    // Compared with false and not tested for truth, so only an explicit no takes insertion away.
    state.canInsert = context_.isEditable != false;
    state.canRetry = false;
    state.isMarkdown = last->isMarkdown;
    ai_.show(std::move(state));
    setScreen(Screen::result);
}

PanelEngine::ActionsMenu::Entry PanelEngine::entry(std::string id, std::string title, std::string icon,
    std::vector<std::string> keys, std::function<void(PanelEngine&)> run)
{
    // An entry may be run after the engine is gone, so it checks the handle first. The engine
    // reaches `run` as an argument, which leaves the entries' own closures to capture just their
    // data.
    std::weak_ptr<bool> alive = alive_;
    return {std::move(id), std::move(title), std::move(icon), std::move(keys),
        [this, alive, run = std::move(run)] {
            if (alive.lock())
                run(*this);
        }};
}

void PanelEngine::toggleActionsMenu()
{
    Batch batch(*this);
    // A second call closes the menu. Otherwise it is built for the row or result current at this
    // moment.
    if (menu_) {
        setMenu(std::nullopt);
        return;
    }
    auto settings = entry("settings", "Настройки Lexora", "gearshape", {"⌘", ","},
        [](PanelEngine& model) { model.openSettings(std::nullopt); });
    ActionsMenu menu;
    if (screen_ != Screen::result) {
        auto rows = visibleItems();
        if (selection_ >= 0 && selection_ < static_cast<int64_t>(rows.size())) {
            const PanelItem& row = rows[static_cast<size_t>(selection_)];
            menu.title = row.title;
            menu.entries = menuEntries(row);
        } else {
            // No row is selected, so the menu holds the settings entry alone.
            menu.title = "Lexora";
        }
    } else {
        const auto& result = ai_.result();
        menu.title = result ? result->title : "Ответ";
        menu.entries = resultMenuEntries();
    }
    menu.entries.push_back(std::move(settings));
    setMenu(std::move(menu));
}

std::vector<PanelEngine::ActionsMenu::Entry> PanelEngine::menuEntries(const PanelItem& item)
{
    std::vector<ActionsMenu::Entry> entries;
    // The closures take copies of the row and its id, since the list can change while the menu is
    // open.
    entries.push_back(
        entry("run", "Выполнить", "return", {"↵"}, [item](PanelEngine& model) { model.activate(item); }));
    const PanelItemID& id = item.id;
    if (id.isPinnable()) {
        const auto& pinned = app_.history.pinned.get();
        bool isPinned = std::find(pinned.begin(), pinned.end(), id) != pinned.end();
        entries.push_back(entry("pin", isPinned ? "Открепить" : "Закрепить наверху",
            isPinned ? "pin.slash" : "pin", {"⌘", "P"}, [id](PanelEngine& model) { model.togglePin(id); }));
    }
    const auto& recent = app_.history.recent.get();
    if (std::find(recent.begin(), recent.end(), id) != recent.end())
        entries.push_back(entry("forget", "Убрать из недавних", "clock.badge.xmark", {},
            [id](PanelEngine& model) { model.app_.history.removeRecent(id); }));
    if (item.kind.kind() == PanelItem::Kind::Case::ai)
        entries.push_back(entry("edit", "Изменить действие…", "pencil", {},
            [](PanelEngine& model) { model.openSettings(SettingsSection::actions); }));
    else if (item.kind.kind() == PanelItem::Kind::Case::snippet)
        entries.push_back(entry("edit", "Изменить сниппет…", "pencil", {},
            [](PanelEngine& model) { model.openSettings(SettingsSection::snippets); }));
    return entries;
}

std::vector<PanelEngine::ActionsMenu::Entry> PanelEngine::resultMenuEntries()
{
    std::vector<ActionsMenu::Entry> entries;
    const auto& result = ai_.result();
    if (!result)
        return entries;
    // A running or failed answer offers no copying. Finished statistics, for example, get copying
    // and the way back, but neither retry nor unformatted insertion.
    if (!result->isRunning && !result->error) {
        entries.push_back(entry("copy", "Скопировать", "doc.on.doc", {"⌘", "C"}, [](PanelEngine& model) {
            // The result is looked up again when the entry runs, because it may have been replaced
            // or restarted since the menu was built.
            const auto& now = model.ai_.result();
            if (now && !now->isRunning)
                model.ai_.copy(std::string(base::trimmed(now->text)), now->isMarkdown);
        }));
        if (result->isMarkdown && result->canInsert && !result->isInfo)
            entries.push_back(entry("plain", "Вставить без форматирования", "textformat", {},
                [](PanelEngine& model) { model.ai_.pastePlain(); }));
    }
    if (!result->isInfo && result->canRetry)
        entries.push_back(entry("retry", "Повторить", "arrow.clockwise", {"⌘", "R"},
            [](PanelEngine& model) { model.ai_.retry(); }));
    entries.push_back(entry(
        "back", "Назад к списку", "chevron.left", {"esc"}, [](PanelEngine& model) { model.backToList(); }));
    return entries;
}

void PanelEngine::moveMenuSelection(int64_t delta)
{
    if (!menu_ || menu_->entries.empty())
        return;
    Batch batch(*this);
    auto n = static_cast<int64_t>(menu_->entries.size());
    // Wraps like `moveSelection`. The menu is edited in place, past `setMenu`, so the change has
    // to be reported by hand.
    menu_->selection = (menu_->selection + delta + n) % n;
    touch();
}

void PanelEngine::runMenuEntry(std::optional<int64_t> index)
{
    if (!menu_)
        return;
    int64_t at = index.value_or(menu_->selection);
    if (at < 0 || at >= static_cast<int64_t>(menu_->entries.size()))
        return;
    Batch batch(*this);
    // The closure is copied first because clearing the menu destroys its entry. The menu goes
    // before the call, so whatever the entry opens is not cleared after it.
    auto run = menu_->entries[static_cast<size_t>(at)].run;
    setMenu(std::nullopt);
    run();
}

} // namespace lexora
