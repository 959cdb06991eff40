#include "app/textio/Clipboard.h"

#include "base/MainLoop.h"
#include "kit/diagnostics/Log.h"
#include "kit/system/MainTasks.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/keys/KeySender.h"
#include "platform/windows/ActiveWindow.h"

#include <algorithm>
#include <map>
#include <memory>

namespace lexora::Clipboard {
namespace {

KeyPoster& poster()
{
    static KeyPoster installed;
    return installed;
}

Exchange currentExchange()
{
    const KeyPoster& keys = poster();
    return keys.exchange ? keys.exchange() : frontExchange();
}

// False when no key poster is installed: the program then has no way to press the key.
bool press(uint16_t keyCode, uint64_t flags)
{
    const KeyPoster& keys = poster();
    if (!keys.press) {
        orvane::Log::error("Буфер обмена: нечем нажать сочетание клавиш, клавиатура не подключена");
        return false;
    }
    keys.press(keyCode, flags);
    return true;
}

// Why the user's clipboard is not put back: a read that missed part of it, or a newer write.
void logKept(const Snapshot& saved)
{
    if (!saved.complete())
        orvane::Log::warn("Буфер обмена оставлен как есть, прежний не восстановлен: " + saved.missing);
    else
        orvane::Log::info("Буфер обмена оставлен как есть: в него уже записали снова");
}

bool pressShortcut(uint16_t keyCode, Exchange exchange)
{
    return press(keyCode, exchange == Exchange::terminalShortcuts ? kCommandFlag | kShiftFlag : kCommandFlag);
}

platform::PasteboardItem textItem(const std::string& text, const std::optional<std::string>& html)
{
    platform::PasteboardItem item{{platform::Pasteboard::kTextType, text}};
    if (html)
        item[platform::Pasteboard::kHtmlType] = *html;
    return item;
}

struct CopyTask : std::enable_shared_from_this<CopyTask> {
    Snapshot saved;
    // The saved clipboard came from a paste still waiting to put it back: it is ours to put back
    // now, even when nothing is copied, while that paste's write is still there.
    bool tookOver = false;
    int64_t before = 0;
    // The clipboard as last looked at: a change by another program moves it on, unread.
    int64_t seen = 0;
    platform::PasteboardOwner seenOwner;
    bool othersCopied = false;
    std::chrono::steady_clock::time_point deadline;
    std::function<void(std::optional<Copied>)> done;

    void poll()
    {
        auto& board = platform::pasteboard();
        const int64_t count = board.changeCount();
        const platform::PasteboardOwner owner = board.owner();
        if (count != seen || owner != seenOwner) {
            // Only the front program's copy is the selection; anyone else's is kept and not read.
            if (board.heldByFocusedProgram()) {
                orvane::runAfter(kCopySettleDelay,
                    [self = shared_from_this(), count, owner] { self->finish(count, owner); });
                return;
            }
            othersCopied = true;
            seen = count;
            seenOwner = owner;
        }
        if (base::mainLoop().now() < deadline) {
            orvane::runAfter(kCopyPollInterval, [self = shared_from_this()] { self->poll(); });
            return;
        }
        giveUp();
    }

    // Nothing came from the front program.
    void giveUp()
    {
        if (tookOver) {
            if (!othersCopied && platform::pasteboard().holdsOwnWrite(before))
                restore(saved);
            else
                logKept(saved);
        }
        done(std::nullopt);
    }

    void finish(int64_t copied, const platform::PasteboardOwner& copier)
    {
        auto& board = platform::pasteboard();
        // Another program may have written after the copy: its content stays, unread. The owner
        // the window system names changes at once; the count, only once the loop turns, so it
        // tells only where no owner is named.
        auto copierHolds = [&] {
            return copier.id != 0 ? board.owner() == copier : board.changeCount() == copied;
        };
        std::optional<std::string> text;
        std::optional<RichData> rich;
        // A password manager's mark: the secret is never fetched.
        if (copierHolds() && !isConcealed()) {
            text = board.data(platform::Pasteboard::kTextType);
            rich = richData();
        }
        if (copierHolds())
            restore(saved);
        else
            logKept(saved);
        if (!text)
            done(std::nullopt);
        else
            done(Copied{std::move(*text), std::move(rich)});
    }
};

// A paste waiting for its target to take the text before the user's clipboard goes back.
struct PasteTask : std::enable_shared_from_this<PasteTask> {
    std::string text;
    std::optional<std::string> html;
    Snapshot saved;
    int64_t ours = 0;
    Exchange exchange = Exchange::shortcuts;
    std::function<void()> typed;
    std::function<void()> done;
    std::chrono::steady_clock::time_point deadline;
    // The clipboard's count of served requests when last looked at, and when the last new one was
    // seen to be answered.
    int64_t fetched = 0;
    std::optional<std::chrono::steady_clock::time_point> servedAt;
    // The target's requests for a form of the text we do not hold, as last counted.
    int64_t refused = 0;
    // A paste made while this one waits for its target to ask: it writes its text once this one's
    // target has taken this one's, or has had its time.
    std::shared_ptr<PasteTask> next;
    bool started = false;
    bool keysAsked = false;
    // A later paste or copy took the saved clipboard over: it puts it back, this one must not.
    bool handedOver = false;
    bool finished = false;
    // The front program, whether it asks for the list of types of each new clipboard, and how
    // many lists it had asked for before the write; the keys wait for its list until the deadline.
    std::string program;
    int64_t listed = 0;
    std::chrono::steady_clock::time_point listingDeadline;
    bool keysSent = false;
    // Copies begun before the keys went: they press their copy key after them.
    std::vector<std::function<void()>> queued;
    // A clipboard manager that took this paste's text over and only serves it back (xclipboard
    // takes each new clipboard): no copy of the user's, so the user's still goes back.
    std::optional<platform::PasteboardOwner> relay;

    void start();

    // Whether the clipboard still holds this paste's text, the user's saved away.
    bool holdsTheClipboard() const { return started && !finished && platform::pasteboard().holdsOwnWrite(ours); }
    bool relaysTheClipboard() const { return relay && !handedOver && platform::pasteboard().owner() == *relay; }
    // Whether a later paste's text would be read in place of this one's: it has not been written
    // yet, or its target has not asked for it yet.
    bool keepsTheClipboard() const { return !started || (!servedAt && holdsTheClipboard()); }

    Snapshot handOver()
    {
        handedOver = true;
        orvane::runAfter(std::chrono::milliseconds(0), [self = shared_from_this()] { self->finish(); });
        return saved;
    }

    // Presses the paste keys once the front program, where it watches the clipboard, has had
    // the list of types of our text: it takes no paste before (GNOME Terminal).
    void awaitListing()
    {
        std::optional<int64_t> listings = platform::pasteboard().listings();
        const bool listedNow = listings && *listings != listed;
        if (!listedNow && base::mainLoop().now() < listingDeadline) {
            orvane::runAfter(kPastePollInterval, [self = shared_from_this()] { self->awaitListing(); });
            return;
        }
        bool& watches = watchingPrograms()[program];
        watches = watches || listedNow;
        sendKeys();
    }

    void sendKeys()
    {
        keysSent = true;
        bool pressed = exchange == Exchange::terminalSelection ? press(kKeyInsert, kShiftFlag)
                                                               : pressShortcut(kKeyV, exchange);
        awaitPaste(pressed);
        for (auto& copy : std::exchange(queued, {}))
            copy();
    }

    void awaitPaste(bool pressed)
    {
        // Nothing was pasted: the user's clipboard goes back at once.
        if (!pressed) {
            orvane::runAfter(std::chrono::milliseconds(0), [self = shared_from_this()] { self->finish(); });
            return;
        }
        orvane::runAfter(kPasteKeysWait, [self = shared_from_this()] { self->keysMayFollow(); });
        std::optional<int64_t> count = platform::pasteboard().fetches();
        if (!count) {
            orvane::runAfter(kPasteRestoreDelay, [self = shared_from_this()] { self->finish(); });
            return;
        }
        fetched = *count;
        refused = platform::pasteboard().refusals().value_or(0);
        deadline = base::mainLoop().now() + kPasteLongestWait;
        orvane::runAfter(kPastePollInterval, [self = shared_from_this()] { self->poll(); });
    }

    // Programs seen asking for the list of types of a new clipboard of ours (true) or not.
    static std::map<std::string, bool>& watchingPrograms()
    {
        static std::map<std::string, bool> programs;
        return programs;
    }

    void letKeysFollow()
    {
        if (auto call = std::exchange(typed, nullptr))
            call();
    }
    // Keys sent now could overtake the answer to a request made before: a starved program may not
    // have read that request yet when its wait for it ends.
    void keysMayFollow()
    {
        if (!typed || std::exchange(keysAsked, true))
            return;
        platform::pasteboard().afterAnswers([self = shared_from_this()] { self->answered(); });
    }
    // Every request made so far is answered. A target refused one form of the text asks for
    // another next: the keys wait for that request as they waited for the first.
    void answered()
    {
        auto& board = platform::pasteboard();
        const int64_t refusals = board.refusals().value_or(refused);
        if (!servedAt && board.fetches().value_or(fetched) == fetched && refusals != refused) {
            refused = refusals;
            keysAsked = false;
            orvane::runAfter(kPasteKeysWait, [self = shared_from_this()] { self->keysMayFollow(); });
            return;
        }
        letKeysFollow();
    }

    void startNext()
    {
        if (auto following = std::exchange(next, nullptr))
            following->start();
    }

    void poll()
    {
        if (finished)
            return;
        auto& board = platform::pasteboard();
        const auto now = base::mainLoop().now();
        // A write by the user or by a later paste is never overwritten: nothing is left to wait for.
        bool waiting = board.holdsOwnWrite(ours) && now < deadline;
        if (waiting) {
            int64_t count = board.fetches().value_or(fetched);
            if (count != fetched) {
                fetched = count;
                servedAt = now;
            }
            waiting = !servedAt || now - *servedAt < kPasteSettle;
        }
        if (servedAt) {
            keysMayFollow();
            startNext();
        }
        if (waiting) {
            orvane::runAfter(kPastePollInterval, [self = shared_from_this()] { self->poll(); });
            return;
        }
        if (!servedAt && now >= deadline)
            orvane::Log::info("Буфер обмена: вставленный текст никто не запросил за 3 с");
        finish();
    }

    void finish()
    {
        // A paste waiting behind this one takes the user's clipboard over, rather than have it
        // written back first.
        if (!finished && !handedOver && next && holdsTheClipboard())
            startNext();
        if (std::exchange(finished, true))
            return;
        // Handed over, the clipboard goes back with the later paste or copy.
        const bool ownerChanged = !handedOver && !platform::pasteboard().holdsOwnWrite(ours);
        if (!handedOver && !ownerChanged)
            restore(saved);
        if (exchange == Exchange::terminalSelection)
            platform::pasteboard().releaseSelection();
        auto ended = [self = shared_from_this(), ownerChanged] {
            self->letKeysFollow();
            if (self->done)
                self->done();
            if (ownerChanged)
                self->judgeNewOwner();
        };
        if (typed)
            platform::pasteboard().afterAnswers(std::move(ended));
        else
            ended();
        startNext();
    }

    // The new owner is read once, after the keys: a slow one holds up nothing typed. A secret is
    // not read to tell. The target may read from a relay as late as from us, and nobody tells when
    // it does: the user's clipboard goes back once the target has had the longest wait.
    void judgeNewOwner()
    {
        auto& board = platform::pasteboard();
        const platform::PasteboardOwner owner = board.owner();
        if (!handedOver && owner.id != 0 && !isConcealed()) {
            // The text alone tells: the rest of a large clipboard is not fetched for it.
            if (board.dataOnly(platform::Pasteboard::kTextType) == text && board.owner() == owner) {
                relay = owner;
                // A target seen taking the text from us has had it.
                const auto left = servedAt ? std::chrono::milliseconds(0)
                                           : std::chrono::duration_cast<std::chrono::milliseconds>(
                                               deadline - base::mainLoop().now());
                orvane::runAfter(std::max(left, std::chrono::milliseconds(0)),
                    [self = shared_from_this()] { self->restoreRelayed(); });
                return;
            }
        }
        if (!handedOver)
            logKept(saved);
    }

    void restoreRelayed()
    {
        if (handedOver)
            return;
        if (relaysTheClipboard())
            restore(saved);
        else
            logKept(saved);
        relay.reset();
    }
};

// The paste whose restore is due last; a later paste or copy takes its saved clipboard over.
std::weak_ptr<PasteTask>& waitingPaste()
{
    static std::weak_ptr<PasteTask> task;
    return task;
}

// A copy begun while a paste has yet to press its keys runs after them: the copy key would go to
// the paste's target first. True when `start` was queued. (A later paste waits in the paste's own
// line, until its target has asked.)
bool queuedBehindEarlierPaste(std::function<void()> start)
{
    std::shared_ptr<PasteTask> earlier = waitingPaste().lock();
    if (!earlier || earlier->keysSent)
        return false;
    earlier->queued.push_back(std::move(start));
    return true;
}

// The user's clipboard, as a paste or a copy about to write must put it back. While an earlier
// paste waits to restore, the clipboard holds that paste's text: the user's is what it saved. A
// paste takes it over from a clipboard manager's relay of that text too.
Snapshot usersClipboard(bool& tookOver, bool fromRelay = false)
{
    std::shared_ptr<PasteTask> earlier = waitingPaste().lock();
    tookOver = earlier && (earlier->holdsTheClipboard() || (fromRelay && earlier->relaysTheClipboard()));
    return tookOver ? earlier->handOver() : snapshot();
}

} // namespace

void installKeyPoster(KeyPoster keys) { poster() = std::move(keys); }

KeyPoster posterFor(platform::KeySender& sender)
{
    return {[&sender](uint16_t keyCode, uint64_t flags) {
                uint32_t modifiers = 0;
                if (flags & kCommandFlag)
                    modifiers |= platform::KeyModifiers::command;
                if (flags & kShiftFlag)
                    modifiers |= platform::KeyModifiers::shift;
                sender.press(keyCode, modifiers, platform::EventMark::ownInput);
            },
        {}};
}

Snapshot snapshot() { return platform::pasteboard().snapshot(); }

void restore(const Snapshot& saved)
{
    if (!saved.complete()) {
        logKept(saved);
        return;
    }
    platform::pasteboard().restore(saved);
    if (!saved.withheld.empty()) {
        std::string names;
        for (const std::string& target : saved.withheld)
            names += (names.empty() ? "" : ", ") + target;
        orvane::Log::info("Буфер обмена восстановлен без форматов, которые владелец не отдал: " + names);
    }
}

int64_t setTransient(const std::string& text, const std::optional<std::string>& html)
{
    platform::PasteboardItem item = textItem(text, html);
    item[transientType] = "";
    item[autoGeneratedType] = "";
    item[passwordManagerHint] = "secret";
    auto& board = platform::pasteboard();
    board.write({item});
    return board.changeCount();
}

void copy(const std::string& text, const std::optional<std::string>& html)
{
    platform::pasteboard().write({textItem(text, html)});
}

std::optional<RichData> richData()
{
    auto& board = platform::pasteboard();
    RichData data;
    data.html = board.data(platform::Pasteboard::kHtmlType);
    data.rtf = board.data(platform::Pasteboard::kRtfType);
    if (!data.html && !data.rtf)
        return std::nullopt;
    return data;
}

std::optional<std::string> string() { return platform::pasteboard().data(platform::Pasteboard::kTextType); }

// Only the marker is asked for: the secret itself is never fetched.
bool isConcealed() { return platform::pasteboard().dataOnly(passwordManagerHint) == "secret"; }

void paste(const std::string& text, const std::optional<std::string>& html, std::function<void()> done,
    std::function<void()> typed)
{
    auto task = std::make_shared<PasteTask>();
    task->text = text;
    task->html = html;
    task->exchange = currentExchange();
    task->typed = std::move(typed);
    task->done = std::move(done);
    // A target that asks late would read this paste's text for the earlier one.
    std::shared_ptr<PasteTask> last = waitingPaste().lock();
    while (last && last->next)
        last = last->next;
    if (last && last->keepsTheClipboard()) {
        last->next = task;
        return;
    }
    task->start();
}

void PasteTask::start()
{
    started = true;
    bool tookOver = false;
    saved = usersClipboard(tookOver, true);
    ours = setTransient(text, html);
    waitingPaste() = shared_from_this();
    auto& board = platform::pasteboard();
    // Shift+Insert pastes the primary selection in the xterm family; the clipboard holds the same
    // text for those set to paste from it.
    if (exchange == Exchange::terminalSelection)
        board.writeSelection(text);
    // Only terminals are known to take no paste before the list comes; the keys go to any other
    // program at once, as the keys typed meanwhile wait for them.
    std::optional<int64_t> listings = board.listings();
    if (!listings || exchange == Exchange::shortcuts) {
        sendKeys();
        return;
    }
    program = platform::activeWindow().frontWindowClass();
    auto known = watchingPrograms().find(program);
    if (known != watchingPrograms().end() && !known->second) {
        sendKeys();
        return;
    }
    listed = *listings;
    const bool watches = known != watchingPrograms().end();
    listingDeadline = base::mainLoop().now() + (watches ? kListingLongestWait : kListingWait);
    // The answer to a request goes out as the loop turns: the keys wait at least that long.
    orvane::runAfter(std::chrono::milliseconds(0), [self = shared_from_this()] { self->awaitListing(); });
}

void copySelection(std::chrono::milliseconds timeout, std::function<void(std::optional<Copied>)> done)
{
    if (queuedBehindEarlierPaste([timeout, done] { copySelection(timeout, done); }))
        return;
    const Exchange exchange = currentExchange();
    if (exchange != Exchange::shortcuts) {
        // The terminal's selection is the primary one it holds. The xterm family's is read as it
        // is: no key goes to the program running in it. Others are asked with their copy key, as
        // only they know whether it is still on screen; but with nothing selected they pass that
        // key on as an interrupt, so it goes only to a terminal that holds a selection no one
        // typed over.
        std::optional<std::string> selected = platform::pasteboard().frontSelectionText();
        if (exchange == Exchange::terminalSelection || !selected || selected->empty()) {
            orvane::runAfter(
                std::chrono::milliseconds(0), [selected = std::move(selected), done = std::move(done)] {
                    if (selected && !selected->empty())
                        done(Copied{*selected, std::nullopt});
                    else
                        done(std::nullopt);
                });
            return;
        }
    }
    auto task = std::make_shared<CopyTask>();
    task->saved = usersClipboard(task->tookOver);
    auto& board = platform::pasteboard();
    task->before = task->seen = board.changeCount();
    task->seenOwner = board.owner();
    task->done = std::move(done);
    if (!pressShortcut(kKeyC, exchange)) {
        task->giveUp();
        return;
    }
    task->deadline = base::mainLoop().now() + timeout;
    task->poll();
}

Exchange frontExchange()
{
    platform::ActiveWindow& window = platform::activeWindow();
    auto front = window.frontApplication();
    const std::string id = front && front->id ? *front->id : std::string();
    for (const std::string& name : {window.frontWindowClass(), id})
        if (Exchange exchange = exchangeFor(name); exchange != Exchange::shortcuts)
            return exchange;
    if (platform::accessibility().focusedRole() == platform::AccessibleRole::terminal)
        return Exchange::terminalShortcuts;
    return Exchange::shortcuts;
}

Exchange exchangeFor(const std::string& id)
{
    // Window classes and desktop-entry ids; a class differs from its program's name only in case
    // ("XTerm", "URxvt", "Gnome-terminal"), so case is ignored.
    static const char* const kSelectionTerminals[] = {"xterm", "debian-xterm", "uxterm", "debian-uxterm",
        "urxvt", "rxvt-unicode", "urxvt-256color", "rxvt", "rxvt-unicode-256color", "aterm", "eterm"};
    static const char* const kShortcutTerminals[] = {"st", "st-256color", "kitty", "alacritty", "foot",
        "footclient", "org.codeberg.dnkl.foot", "wezterm", "org.wezfurlong.wezterm", "terminator", "tilix",
        "com.gexperts.Tilix", "xfce4-terminal", "org.xfce.terminal", "qterminal", "lxterminal",
        "gnome-terminal", "gnome-terminal-server", "org.gnome.Terminal", "org.gnome.Console", "kgx",
        "konsole", "org.kde.konsole", "mate-terminal", "terminology", "tilda", "guake", "sakura",
        "io.elementary.terminal", "com.raggesilver.BlackBox"};
    auto named = [&](const auto& table) {
        return std::any_of(std::begin(table), std::end(table), [&](std::string_view terminal) {
            return std::equal(id.begin(), id.end(), terminal.begin(), terminal.end(), [](char a, char b) {
                auto lower
                    = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
                return lower(a) == lower(b);
            });
        });
    };
    if (named(kSelectionTerminals))
        return Exchange::terminalSelection;
    if (named(kShortcutTerminals))
        return Exchange::terminalShortcuts;
    return Exchange::shortcuts;
}

bool isTerminalApplication(const std::string& id) { return exchangeFor(id) != Exchange::shortcuts; }

} // namespace lexora::Clipboard
