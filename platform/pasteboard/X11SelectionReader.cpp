#include "platform/pasteboard/X11SelectionReader.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An owner whose transfer we stopped reading still writes its next chunk to our window; we keep
// taking chunks until it ends or falls silent, so it never writes to a window that is gone.
constexpr auto kDrainSilence = milliseconds(1000);
constexpr auto kDrainLimit = milliseconds(10000);

constexpr const char* kUtf8Plain = "text/plain;charset=utf-8";

// A wait for the owner goes in slices, each counting at most its own length: beyond that, the
// program was kept from running (before or after the slice ended), not waiting for the owner.
constexpr auto kWaitSlice = milliseconds(10);

// How long the read has waited for the owner to answer. Only those waits count, up to the moment an
// answer is seen to have come: not the program's own work, nor the server's round trips, nor a busy
// machine keeping the program from running while the answer was already there.
class OwnerTime {
public:
    explicit OwnerTime(milliseconds limit)
        : left_(limit)
    {
    }

    Clock::duration left() const { return left_; }
    // A slice of the wait that took `waited` by the clock.
    void spend(Clock::duration waited) { left_ -= std::min<Clock::duration>(waited, kWaitSlice); }

private:
    Clock::duration left_;
};

// Targets that describe the selection rather than hold its data, and images that Qt converts on
// demand from the one it holds. text/plain;charset=utf-8 is kept as the owner served it: GTK serves
// it with CRLF line ends.
bool isLeftOut(const std::string& target)
{
    static const std::set<std::string> kLeftOut = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE",
        "INCR", "UTF8_STRING", "text/plain", "application/x-qt-image"};
    return kLeftOut.count(target) > 0;
}

// The older forms of the text. Qt makes them again from UTF8_STRING; an owner without that one
// (xclip -t STRING) has them read as they are.
bool isTextAlias(const std::string& target)
{
    return target == "STRING" || target == "TEXT" || target == "COMPOUND_TEXT";
}

// Requestor windows on a connection of their own, converting targets as ICCCM has it, one window
// each: the data in one property, or, when the owner answers INCR, in chunks that each deletion of
// the property asks for, up to an empty one. Several conversions may be under way at once; each
// has a window of its own because owners (Qt) follow one chunked transfer per window.
class Session {
public:
    enum class Outcome { read, refused, timedOut, tooLarge, broken };
    // Waiting for the owner's answer, taking its chunks, or over.
    enum class Stage { answer, chunks, idle };

    struct Transfer {
        explicit Transfer(Atom target = None, std::string type = {}, bool isAlias = false)
            : target(target)
            , type(std::move(type))
            , isAlias(isAlias)
        {
        }

        Atom target;
        std::string type;
        // Counts against the size cap only while it fits: a second form of the text.
        bool isAlias;
        // None until asked for.
        Window window = None;
        Stage stage = Stage::answer;
        // No more of its data is kept (it may still be drained).
        bool ended = false;
        Outcome outcome = Outcome::timedOut;
        std::string data;
        // What the owner's property said of the data: its type and its unit in bits.
        Atom form = None;
        int format = 8;
    };

    // `wake` turns readable when the reader goes, `stop` when a later read wants this one's
    // drain to end: every wait ends then.
    Session(const std::string& name, const std::string& selection, int wake, int stop)
        : display_(openX11Display(name))
        , wake_(wake)
        , stop_(stop)
    {
        if (!display_)
            return;
        X11Errors::adopt(display_);
        // Where the server tells of new owners.
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, selection.c_str(), False);
        property_ = XInternAtom(display_, "LEXORA_SELECTION", False);
        incr_ = XInternAtom(display_, "INCR", False);
        // A new owner during the read: what was read may mix two owners' data.
        int error = 0;
        if (XFixesQueryExtension(display_, &fixesEvent_, &error))
            XFixesSelectSelectionInput(display_, window_, clipboard_,
                XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                    | XFixesSelectionClientCloseNotifyMask);
        else
            fixesEvent_ = -1;
        owner_ = XGetSelectionOwner(display_, clipboard_);
    }
    ~Session()
    {
        if (!display_)
            return;
        // Errors of our last requests reach our handler, not the process's.
        if (!X11Errors::isBroken(display_))
            XSync(display_, False);
        X11Errors::release(display_);
        XCloseDisplay(display_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    explicit operator bool() const { return display_ != nullptr; }

    bool hasOwner() const { return owner_ != None; }

    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    bool stopping()
    {
        if (!stopped_) {
            pollfd fds[2] = {{wake_, POLLIN, 0}, {stop_, POLLIN, 0}};
            stopped_ = poll(fds, 2, 0) > 0 && ((fds[0].revents | fds[1].revents) & POLLIN);
        }
        return stopped_;
    }

    std::string name(Atom atom)
    {
        char* text = XGetAtomName(display_, atom);
        std::string result = text ? text : "";
        if (text)
            XFree(text);
        return result;
    }

    // Whether the selection got another owner since the session began, as far as the server has
    // told by now: one round trip.
    bool ownerChanged()
    {
        if (changed_ || X11Errors::isBroken(display_))
            return true;
        XSync(display_, False);
        XEvent event;
        if (fixesEvent_ >= 0 && XCheckTypedEvent(display_, fixesEvent_ + XFixesSelectionNotify, &event))
            changed_ = true;
        return changed_ || XGetSelectionOwner(display_, clipboard_) != owner_;
    }

    // Asks at once for every transfer's target not asked for yet, each into a property of its own,
    // and takes the answers until each transfer has ended or the owner's time is up. The data of all
    // together stays within `cap` bytes: an alias that does not fit with the rest is given up first
    // (outcome tooLarge), then the transfer that grew past it.
    void convert(std::vector<Transfer>& transfers, OwnerTime& ownerTime, size_t cap)
    {
        for (Transfer& transfer : transfers) {
            if (transfer.window != None)
                continue;
            transfer.window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
            // Chunks are announced by property changes on the window.
            XSelectInput(display_, transfer.window, PropertyChangeMask);
            XConvertSelection(display_, clipboard_, transfer.target, property_, transfer.window, CurrentTime);
        }
        XFlush(display_);
        transfers_ = &transfers;
        auto open = [&] {
            return std::any_of(transfers.begin(), transfers.end(), [](const Transfer& t) { return !t.ended; });
        };
        XEvent event;
        while (open() && nextAnswer(event, ownerTime)) {
            Transfer* transfer = advance(event, true);
            if (!transfer)
                continue;
            size_t used = 0, usedByAliases = 0;
            for (const Transfer& t : transfers)
                (t.isAlias ? usedByAliases : used) += t.data.size();
            if (used + usedByAliases <= cap)
                continue;
            // An alias goes first: it is the text again. Past that, the transfer that grew fails.
            Transfer* over = transfer;
            for (Transfer& t : transfers)
                if (t.isAlias && !t.data.empty())
                    over = &t;
            if (!over->isAlias && used <= cap)
                continue;
            giveUp(*over, Outcome::tooLarge);
        }
    }

    // Takes, and drops, what the owner still sends for conversions we stopped waiting for.
    void drain()
    {
        if (!transfers_)
            return;
        auto limit = Clock::now() + kDrainLimit;
        auto until = std::min(limit, Clock::now() + kDrainSilence);
        auto open = [&] {
            return std::any_of(transfers_->begin(), transfers_->end(),
                [](const Transfer& t) { return t.window != None && t.stage != Stage::idle; });
        };
        XEvent event;
        while (open() && next(event, until)) {
            if (advance(event, false))
                until = std::min(limit, Clock::now() + kDrainSilence);
        }
    }

private:
    struct Property {
        Atom type = None;
        std::string bytes;
        bool whole = true;
        int format = 8;
    };

    // The next event while the owner's time lasts. What is already there when the program gets to
    // run again costs the owner nothing more.
    bool nextAnswer(XEvent& event, OwnerTime& ownerTime)
    {
        if (stopping())
            return false;
        while (XPending(display_) == 0) {
            if (ownerTime.left() <= Clock::duration::zero() || X11Errors::isBroken(display_))
                return false;
            auto slice = std::min<Clock::duration>(ownerTime.left(), kWaitSlice);
            pollfd fds[3] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}, {stop_, POLLIN, 0}};
            auto before = Clock::now();
            poll(fds, 3, int(std::chrono::ceil<milliseconds>(slice).count()));
            ownerTime.spend(Clock::now() - before);
            if (stopping())
                return false;
        }
        take(event);
        return true;
    }

    bool next(XEvent& event, Clock::time_point until)
    {
        if (stopping())
            return false;
        while (XPending(display_) == 0) {
            auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
            if (left <= 0 || X11Errors::isBroken(display_))
                return false;
            pollfd fds[3] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}, {stop_, POLLIN, 0}};
            poll(fds, 3, int(left));
            if (stopping())
                return false;
        }
        take(event);
        return true;
    }

    // Takes the next event, noting whether it says the clipboard changed hands.
    void take(XEvent& event)
    {
        XNextEvent(display_, &event);
        if (fixesEvent_ >= 0 && event.type == fixesEvent_ + XFixesSelectionNotify)
            changed_ = true;
    }

    void giveUp(Transfer& transfer, Outcome outcome)
    {
        transfer.ended = true;
        transfer.outcome = outcome;
        std::string().swap(transfer.data);
    }

    // What `event` does to the conversion it belongs to; that conversion, when it moved on. Its
    // bytes are kept only when `keep` and the conversion has not ended.
    Transfer* advance(const XEvent& event, bool keep)
    {
        if (event.type == SelectionNotify && event.xselection.selection == clipboard_) {
            for (Transfer& t : *transfers_) {
                if (t.stage != Stage::answer || t.window != event.xselection.requestor
                    || t.target != event.xselection.target)
                    continue;
                t.stage = Stage::idle;
                if (event.xselection.property == None) {
                    if (!t.ended)
                        giveUp(t, Outcome::refused);
                    return &t;
                }
                std::optional<Property> value = take(t.window, keep && !t.ended ? kChunkBytes : 0);
                if (!value || (!value->whole && value->type != incr_)) {
                    if (!t.ended)
                        giveUp(t, value ? Outcome::tooLarge : Outcome::broken);
                    return &t;
                }
                // Taking the INCR property deleted it, which tells the owner to send the first chunk.
                if (value->type == incr_) {
                    t.stage = Stage::chunks;
                } else if (!t.ended) {
                    t.data = std::move(value->bytes);
                    t.form = value->type;
                    t.format = value->format;
                    t.ended = true;
                    t.outcome = Outcome::read;
                }
                return &t;
            }
            return nullptr;
        }
        if (event.type == PropertyNotify && event.xproperty.atom == property_
            && event.xproperty.state == PropertyNewValue) {
            for (Transfer& t : *transfers_) {
                if (t.stage != Stage::chunks || t.window != event.xproperty.window)
                    continue;
                std::optional<Property> chunk = take(t.window, keep && !t.ended ? kChunkBytes : 0);
                // Only an empty chunk ends the transfer; a property gone before we read it is an
                // owner that broke off, and what came so far is not the whole.
                if (!chunk || chunk->type == None) {
                    t.stage = Stage::idle;
                    if (!t.ended)
                        giveUp(t, Outcome::broken);
                    return &t;
                }
                if (chunk->bytes.empty() && chunk->whole) {
                    t.stage = Stage::idle;
                    if (!t.ended) {
                        t.ended = true;
                        t.outcome = Outcome::read;
                    }
                } else if (!t.ended) {
                    t.data.append(chunk->bytes);
                    t.form = chunk->type;
                    t.format = chunk->format;
                }
                return &t;
            }
        }
        return nullptr;
    }

    // The property, deleted, with at most `limit` bytes of it (0: none, only its type); not whole
    // when it holds more; none when it cannot be read.
    std::optional<Property> take(Window window, size_t limit)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        long units = long(std::min(limit, kChunkBytes) / 4 + 1);
        if (XGetWindowProperty(display_, window, property_, 0, units, True, AnyPropertyType, &type, &format,
                &count, &after, &bytes)
            != Success)
            return std::nullopt;
        std::unique_ptr<unsigned char, int (*)(void*)> owned(bytes, XFree);
        if (after > 0) {
            XDeleteProperty(display_, window, property_);
            return Property{type, {}, false};
        }
        if (limit == 0)
            return Property{type, count > 0 ? std::string(1, '\0') : std::string()};
        std::string text;
        if (bytes && format == 32) {
            // Xlib hands 32-bit items out as longs; the data is the items themselves.
            text.resize(count * 4);
            const auto* items = reinterpret_cast<const unsigned long*>(bytes);
            for (unsigned long i = 0; i < count; ++i) {
                uint32_t item = uint32_t(items[i]);
                std::memcpy(text.data() + i * 4, &item, 4);
            }
        } else if (bytes) {
            text.assign(reinterpret_cast<char*>(bytes), count * size_t(format / 8));
        }
        return Property{type, std::move(text), true, format == 0 ? 8 : format};
    }

    // No owner sends one property larger than the biggest X request.
    static constexpr size_t kChunkBytes = size_t(64) << 20;

    Display* display_;
    int wake_;
    int stop_;
    bool stopped_ = false;
    Window window_ = 0;
    Window owner_ = None;
    Atom clipboard_ = None;
    Atom property_ = None;
    Atom incr_ = None;
    int fixesEvent_ = -1;
    bool changed_ = false;
    std::vector<Transfer>* transfers_ = nullptr;
};

// Why the read misses data, for the log, naming the target it misses when there is one; empty when
// nothing is missing.
std::string missingFor(Session::Outcome outcome, size_t capBytes, const std::string& target = {})
{
    std::string why;
    switch (outcome) {
    case Session::Outcome::read:
    case Session::Outcome::refused:
        return {};
    case Session::Outcome::timedOut:
        why = "владелец буфера обмена не ответил вовремя";
        break;
    case Session::Outcome::tooLarge:
        why = "данные буфера обмена больше " + std::to_string(capBytes >> 20) + " МБ";
        break;
    case Session::Outcome::broken:
        why = "владелец буфера обмена прервал передачу";
        break;
    }
    return target.empty() ? why : why + " (формат " + target + ")";
}

// The target a transfer asked for: the text is asked for as UTF8_STRING.
std::string targetOf(const Session::Transfer& transfer)
{
    return transfer.type == Pasteboard::kTextType ? "UTF8_STRING" : transfer.type;
}

PasteboardSnapshot readSelection(Session& session, X11SelectionReader::Limits limits,
    const std::optional<std::vector<std::string>>& only, std::vector<Session::Transfer>& transfers)
{
    OwnerTime ownerTime(limits.total);
    if (!session)
        return {{}, "нет связи с X-сервером"};
    if (!session.hasOwner())
        return {};
    transfers.emplace_back(session.atom("TARGETS"));
    session.convert(transfers, ownerTime, limits.sizeCapBytes);
    const Session::Transfer targets = std::exchange(transfers[0], Session::Transfer(transfers[0].target));
    transfers[0].window = targets.window;
    transfers[0].stage = targets.stage;
    transfers[0].ended = true;
    if (targets.outcome != Session::Outcome::read)
        return {{}, targets.outcome == Session::Outcome::refused ? "владелец буфера обмена не назвал форматы"
                                                                : missingFor(targets.outcome, limits.sizeCapBytes)};
    std::vector<Atom> atoms;
    for (size_t at = 0; at + 4 <= targets.data.size(); at += 4) {
        uint32_t atom = 0;
        std::memcpy(&atom, targets.data.data() + at, 4);
        atoms.push_back(Atom(atom));
    }
    if (atoms.size() > X11SelectionReader::kTargetCap)
        return {{}, "владелец буфера обмена предложил больше " + std::to_string(X11SelectionReader::kTargetCap)
                + " форматов"};
    std::vector<std::string> names;
    // A name costs a round trip to the server, not to the owner.
    for (Atom atom : atoms) {
        if (session.stopping())
            return {{}, "не все форматы буфера обмена прочитаны вовремя"};
        names.push_back(session.name(atom));
    }
    auto offers = [&](const std::string& target) { return std::find(names.begin(), names.end(), target) != names.end(); };
    auto wanted = [&](const std::string& type) {
        return !only || std::find(only->begin(), only->end(), type) != only->end();
    };

    // The text first, as UTF8_STRING has it: GTK puts CRLF line ends only into text/plain types.
    const bool hasUtf8 = offers("UTF8_STRING");
    const bool hasText = hasUtf8 && wanted(Pasteboard::kTextType);
    if (hasText)
        transfers.emplace_back(session.atom("UTF8_STRING"), Pasteboard::kTextType);
    bool hasPng = offers("image/png");
    std::set<std::string> asked;
    for (size_t i = 0; i < atoms.size(); ++i) {
        const std::string& target = names[i];
        if (target.empty() || isLeftOut(target) || (hasUtf8 && isTextAlias(target)) || !wanted(target)
            || !asked.insert(target).second)
            continue;
        if (hasPng && target.starts_with("image/") && target != "image/png")
            continue;
        transfers.emplace_back(atoms[i], target, hasText && target == kUtf8Plain);
    }
    session.convert(transfers, ownerTime, limits.sizeCapBytes);

    PasteboardSnapshot result;
    PasteboardItem item;
    for (Session::Transfer& transfer : transfers) {
        if (transfer.type.empty())
            continue; // the list of targets
        const std::string target = targetOf(transfer);
        if (transfer.outcome == Session::Outcome::read) {
            item[transfer.type] = std::move(transfer.data);
            // An owner may answer in a type other than the target's own (INTEGER for a number).
            std::string type
                = transfer.form == None || transfer.form == transfer.target ? target : session.name(transfer.form);
            result.forms[transfer.type] = {target, type.empty() ? target : type, transfer.format};
        } else if (transfer.outcome == Session::Outcome::refused) {
            result.withheld.push_back(target);
        } else if (transfer.isAlias && transfer.outcome == Session::Outcome::tooLarge) {
            continue; // the text again, below
        } else if (result.complete()) {
            result.missing = missingFor(transfer.outcome, limits.sizeCapBytes, target);
        }
    }
    if (item.count(Pasteboard::kTextType) && !item.count(kUtf8Plain) && offers(kUtf8Plain) && wanted(kUtf8Plain))
        item[kUtf8Plain] = item[Pasteboard::kTextType];
    if (!item.count(Pasteboard::kTextType) && item.count(kUtf8Plain))
        item[Pasteboard::kTextType] = item[kUtf8Plain];
    if (result.complete() && session.ownerChanged())
        result.missing = "буфер обмена сменился во время чтения";
    if (!item.empty())
        result.items.push_back(std::move(item));
    else if (result.complete() && !only)
        // An owner with data we cannot take: writing "nothing" back would empty the clipboard.
        result.missing = "владелец буфера обмена не отдал ни одного формата";
    return result;
}

} // namespace

// The reader's threads; each holds it too, so that one outliving the reader finds it whole.
struct X11SelectionReader::Threads {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    int wake = eventfd(0, EFD_CLOEXEC);
    // The latest read's own stop, which the next read sets to end its drain; -1 once it ended.
    int latestStop = -1;

    ~Threads()
    {
        if (wake >= 0)
            close(wake);
    }
};

X11SelectionReader::X11SelectionReader(std::string displayName, std::string selection)
    : displayName_(std::move(displayName))
    , selection_(std::move(selection))
    , threads_(std::make_shared<Threads>())
{
}

X11SelectionReader::~X11SelectionReader()
{
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(threads_->wake, &one, sizeof one);
    std::unique_lock lock(threads_->mutex);
    threads_->ended.wait_for(lock, kStopBound, [this] { return threads_->running == 0; });
}

PasteboardSnapshot X11SelectionReader::read(Limits limits) const { return start(limits, std::nullopt); }

PasteboardSnapshot X11SelectionReader::readTypes(const std::vector<std::string>& types, Limits limits) const
{
    return start(limits, types);
}

PasteboardSnapshot X11SelectionReader::start(Limits limits, std::optional<std::vector<std::string>> only) const
{
    // The thread owns its connection; a transfer left under way is drained there after the answer,
    // until the next read or the reader goes.
    auto result = std::make_shared<std::promise<PasteboardSnapshot>>();
    auto future = result->get_future();
    int stop = eventfd(0, EFD_CLOEXEC);
    {
        std::lock_guard lock(threads_->mutex);
        ++threads_->running;
        uint64_t one = 1;
        if (threads_->latestStop >= 0)
            [[maybe_unused]] ssize_t written = ::write(threads_->latestStop, &one, sizeof one);
        threads_->latestStop = stop;
    }
    std::thread([result = std::move(result), name = displayName_, selection = selection_, limits,
                    only = std::move(only), stop, threads = threads_]() mutable {
        {
            Session session(name, selection, threads->wake, stop);
            std::vector<Session::Transfer> transfers;
            result->set_value(readSelection(session, limits, only, transfers));
            // The snapshot is the caller's now: this thread keeps no copy while it drains.
            result.reset();
            for (Session::Transfer& transfer : transfers)
                std::string().swap(transfer.data);
            if (session)
                session.drain();
        }
        // Large transfers leave this thread's heap swollen; it goes back to the system.
        malloc_trim(0);
        std::lock_guard lock(threads->mutex);
        if (threads->latestStop == stop)
            threads->latestStop = -1;
        close(stop);
        --threads->running;
        threads->ended.notify_all();
    }).detach();
    // The owner's time is bounded by the thread itself; the rest of the read is the server's round
    // trips, which every X call of the program waits for as well. A wall-clock bound here would
    // count the time a busy machine keeps the thread from running against the owner.
    return future.get();
}

} // namespace platform
