#pragma once

#include "app/panel/AIRunner.h"
#include "app/panel/EmojiPickerModel.h"
#include "app/settings/SettingsSection.h"
#include "app/textio/ContextCapture.h"
#include "base/MainLoop.h"
#include "base/Observable.h"
#include "core/context/CapturedContext.h"
#include "core/detect/CurrencyRates.h"
#include "core/panel/Calculation.h"
#include "core/panel/PanelItem.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

class AppModel;
class RichTextReader;
class WindowOpener;

// The state behind the action panel: what it was opened on, the screen shown, the search, the
// ordered rows, the selection, the actions menu and a short notice; it carries out the chosen
// row. Owns the AI runner of the result screen and the emoji screen's model. Main thread.
class PanelEngine {
public:
    enum class Screen { list, result, emoji };

    // The small menu over the panel: what can be done with the selected row or the answer.
    struct ActionsMenu {
        struct Entry {
            std::string id; // "run", "pin", "forget", "edit", "copy", "plain", "retry", "back", "settings"
            std::string title;
            std::string icon;
            std::vector<std::string> keys; // key caps drawn beside the label
            // Does nothing once the model is gone.
            std::function<void()> run;
        };
        std::string title;
        std::vector<Entry> entries;
        int64_t selection = 0;
    };

    // Converts an amount into the codes given, in their order, leaving out the source code and
    // codes without a rate; `done` runs on the main loop, and not at all on a failure.
    using Converter
        = std::function<void(double amount, const std::string& from, const std::vector<std::string>& to,
            std::function<void(std::vector<CurrencyRates::Conversion>)> done)>;
    struct CurrencyService {
        Converter convert;
        std::string host; // shown beside converted amounts
    };
    // The application's rate service.
    static CurrencyService sharedRates();
    // Every row offered for a capture, in provider order; empty: the panel's providers.
    using ItemSource = std::function<std::vector<PanelItem>(const CapturedContext&, AppModel&)>;

    static constexpr auto kNoticeDuration = std::chrono::milliseconds(2500);
    static constexpr size_t kRecentRows = 8;

    // `reader` turns captured rich forms into Markdown for the runner.
    PanelEngine(AppModel& app, std::shared_ptr<const RichTextReader> reader,
        CurrencyService rates = sharedRates(), ItemSource items = {});
    ~PanelEngine();
    PanelEngine(const PanelEngine&) = delete;
    PanelEngine& operator=(const PanelEngine&) = delete;

    // Told after every operation that changed what the panel shows, once per operation, and
    // whenever the pinned or recent rows change. The runner and the emoji model tell their own.
    base::Signal<> changed;

    Screen screen() const { return screen_; }
    const CapturedContext& context() const { return context_; }
    const std::string& query() const { return query_; }
    // A different text closes the menu, selects the first row and recomputes the calculation.
    void setQuery(std::string query);
    // An index into `visibleItems()`; not clamped when the rows change.
    int64_t selection() const { return selection_; }
    void setSelection(int64_t selection);
    const std::optional<ActionsMenu>& menu() const { return menu_; }
    const std::optional<Calculation>& calculation() const { return calculation_; }
    // Each change asks the search field to take the keyboard focus.
    int64_t focusToken() const { return focusToken_; }
    bool commandHeld() const { return commandHeld_; }
    void setCommandHeld(bool held);
    const std::optional<std::string>& notice() const { return notice_; }
    // Counts the openings, so that late answers can tell the panel was opened again.
    int64_t openID() const { return openID_; }

    AIRunner& ai() { return ai_; }
    EmojiPickerModel& emoji() { return emoji_; }
    AppModel& app() { return app_; }

    // The rows of the list screen, ordered afresh from the search, the pins and the recents.
    std::vector<PanelItem> visibleItems() const;
    bool isSearching() const;

    // Set by the panel controller.
    std::function<void()> close = [] {};
    // Closes the panel and opens the settings window at a section.
    std::function<void(std::optional<SettingsSection>)> openSettings = [](std::optional<SettingsSection>) {};
    // `openSettings` becomes: close the panel, then open the settings through `opener`, which
    // must outlive the model.
    void openSettingsThrough(WindowOpener& opener);
    // Closes the panel and pastes the text (and the HTML form) into the front application;
    // the runner and the emoji screen paste through the same function.
    void setPasteAndClose(AIRunner::PasteAndClose pasteAndClose);
    const AIRunner::PasteAndClose& pasteAndClose() const { return pasteAndClose_; }

    // Every opening: the list screen for a captured context, with currency rows when the
    // selection is an amount of money.
    void prepareList(const CapturedContext& context);
    // What is left to read of the opening's capture once the panel shows; it is read at the
    // latest when an action takes the context. A new opening drops it.
    void setCaptureRest(ContextCapture::CaptureRest rest) { captureRest_ = std::move(rest); }
    void readCaptureRest();
    // Readies the search of the opening's rows, which a first keystroke would do otherwise.
    void prepareSearch() const { searchTexts(); }

    // A row's title and snippet body as the search compares them.
    struct SearchTexts {
        std::string title;
        std::optional<std::string> body;
    };
    void prepareEmoji(const CapturedContext& context);
    // From the result screen back to the list as it was left.
    void backToList();
    // Cyclically; -1 up, +1 down.
    void moveSelection(int64_t delta);
    void togglePinSelected();

    // Carries out the row at the index of `visibleItems()`; out of range does nothing.
    void activate(int64_t index);
    void activate(const PanelItem& item);
    // An action run by its hotkey: the result screen with the answer, or with what it lacks.
    void runDirect(const AIAction& action);
    void showLastResult();

    void toggleActionsMenu();
    void moveMenuSelection(int64_t delta);
    // The highlighted entry when `index` is none; out of range leaves the menu open.
    void runMenuEntry(std::optional<int64_t> index = std::nullopt);

private:
    class Batch;
    // Each notice's clearing runs out on its own; a fired one is dropped at the next notice.
    struct NoticeTimer {
        uint64_t id = 0;
        std::unique_ptr<base::Timer> timer;
        bool fired = false;
    };

    void touch();
    // Stores the value, telling observers only of a real change.
    template <class T> void assign(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        touch();
    }
    // Puts rows at the front of `allItems_`, with their search texts.
    void insertItems(std::vector<PanelItem> rows);
    const std::vector<SearchTexts>& searchTexts() const;
    void setScreen(Screen screen);
    void setMenu(std::optional<ActionsMenu> menu);
    void setNotice(std::optional<std::string> notice);
    void bumpFocus();
    void showNotice(const std::string& text);
    void remember(const PanelItem& item);
    void togglePin(const PanelItemID& id);
    void loadConversions(double amount, const std::string& currency);
    void runAction(const AIAction& action);
    std::vector<ActionsMenu::Entry> menuEntries(const PanelItem& item);
    std::vector<ActionsMenu::Entry> resultMenuEntries();
    ActionsMenu::Entry entry(std::string id, std::string title, std::string icon,
        std::vector<std::string> keys, std::function<void(PanelEngine&)> run);

    AppModel& app_;
    CurrencyService rates_;
    ItemSource items_;
    Screen screen_ = Screen::list;
    CapturedContext context_;
    ContextCapture::CaptureRest captureRest_;
    std::string query_;
    int64_t selection_ = 0;
    std::optional<ActionsMenu> menu_;
    std::optional<Calculation> calculation_;
    int64_t focusToken_ = 0;
    bool commandHeld_ = false;
    std::optional<std::string> notice_;
    std::vector<PanelItem> allItems_;
    // The rows' titles and snippet bodies as the search compares them, folded once per row and
    // opening; none until first needed.
    mutable std::optional<std::vector<SearchTexts>> searchTexts_;
    int64_t openID_ = 0;
    AIRunner::PasteAndClose pasteAndClose_ = [](const std::string&, const std::optional<std::string>&) {};
    AIRunner ai_;
    EmojiPickerModel emoji_;
    std::vector<NoticeTimer> noticeTimers_;
    uint64_t nextNoticeID_ = 1;
    int batchDepth_ = 0;
    bool dirty_ = false;
    base::Subscription pinnedWatch_;
    base::Subscription recentWatch_;
    // Cleared when the model goes, so that late answers and kept menu entries find nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
