#include "platform/pasteboard/X11SelectionReader.h"

#include "platform/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An owner whose transfer we stopped reading still writes its next chunk to our window; we keep
// taking chunks until it ends or falls silent, so it never writes to a window that is gone.
constexpr auto kDrainSilence = milliseconds(1000);
constexpr auto kDrainLimit = milliseconds(10000);

constexpr const char* kUtf8Plain = "text/plain;charset=utf-8";

// Targets that describe the selection rather than hold its data, text aliases that Qt
// regenerates from the text, and images that Qt converts on demand from the one it holds.
// text/plain;charset=utf-8 is kept as the owner served it: GTK serves it with CRLF line ends.
bool isLeftOut(const std::string& target)
{
    static const std::set<std::string> kLeftOut = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE",
        "INCR", "UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain", "application/x-qt-image"};
    return kLeftOut.count(target) > 0;
}

// One requestor window on a connection of its own, converting one target at a time as ICCCM has
// it: the data in one property, or, when the owner answers INCR, in chunks that each deletion of
// the property asks for, up to an empty one.
class Session {
public:
    enum class Outcome { read, refused, timedOut, tooLarge, broken };

    // `wake` turns readable when the reader goes: every wait ends then.
    Session(const std::string& name, const std::string& selection, int wake)
        : display_(XOpenDisplay(name.empty() ? nullptr : name.c_str()))
        , wake_(wake)
    {
        if (!display_)
            return;
        X11Errors::adopt(display_);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        // Chunks are announced by property changes on our window.
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = XInternAtom(display_, selection.c_str(), False);
        property_ = XInternAtom(display_, "LEXORA_SELECTION", False);
        incr_ = XInternAtom(display_, "INCR", False);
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

    bool hasOwner() { return XGetSelectionOwner(display_, clipboard_) != None; }

    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    bool stopping()
    {
        if (!stopped_) {
            pollfd fd{wake_, POLLIN, 0};
            stopped_ = poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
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

    // The target's data into `data`, at most `room` bytes. Each answer or chunk may take
    // `perTarget`; nothing waits past `deadline`.
    Outcome convert(Atom target, milliseconds perTarget, Clock::time_point deadline, size_t room, std::string& data)
    {
        data.clear();
        target_ = target;
        stage_ = Stage::answer;
        XDeleteProperty(display_, window_, property_);
        XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
        XFlush(display_);
        auto until = std::min(deadline, Clock::now() + perTarget);
        while (stage_ != Stage::idle) {
            XEvent event;
            if (!next(event, until))
                return Outcome::timedOut;
            switch (advance(event, &data, room)) {
            case Step::none:
                break;
            case Step::progress:
                if (data.size() > room)
                    return Outcome::tooLarge;
                until = std::min(deadline, Clock::now() + perTarget);
                break;
            case Step::refused:
                return Outcome::refused;
            case Step::tooLarge:
                return Outcome::tooLarge;
            case Step::broken:
                return Outcome::broken;
            }
        }
        return data.size() > room ? Outcome::tooLarge : Outcome::read;
    }

    // Takes, and drops, what the owner still sends for a conversion we stopped waiting for.
    void drain()
    {
        auto limit = Clock::now() + kDrainLimit;
        auto until = std::min(limit, Clock::now() + kDrainSilence);
        XEvent event;
        while (stage_ != Stage::idle && next(event, until)) {
            if (advance(event, nullptr, 0) == Step::progress)
                until = std::min(limit, Clock::now() + kDrainSilence);
        }
    }

private:
    enum class Stage { idle, answer, chunks };
    enum class Step { none, progress, refused, tooLarge, broken };

    struct Property {
        Atom type = None;
        std::string bytes;
        bool whole = true;
    };

    bool next(XEvent& event, Clock::time_point until)
    {
        if (stopping())
            return false;
        while (XPending(display_) == 0) {
            auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
            if (left <= 0 || X11Errors::isBroken(display_))
                return false;
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
            poll(fds, 2, int(left));
            if (stopping())
                return false;
        }
        XNextEvent(display_, &event);
        return true;
    }

    // What `event` does to the conversion under way; its bytes go to `data` unless that is null.
    Step advance(const XEvent& event, std::string* data, size_t room)
    {
        if (stage_ == Stage::answer && event.type == SelectionNotify && event.xselection.selection == clipboard_
            && event.xselection.target == target_) {
            stage_ = Stage::idle;
            if (event.xselection.property == None)
                return Step::refused;
            std::optional<Property> value = take(room);
            if (!value)
                return Step::broken;
            if (!value->whole)
                return Step::tooLarge;
            // Taking the INCR property deleted it, which tells the owner to send the first chunk.
            if (value->type == incr_)
                stage_ = Stage::chunks;
            else if (data)
                *data = std::move(value->bytes);
            return Step::progress;
        }
        if (stage_ == Stage::chunks && event.type == PropertyNotify && event.xproperty.window == window_
            && event.xproperty.atom == property_ && event.xproperty.state == PropertyNewValue) {
            std::optional<Property> chunk = take(kChunkBytes);
            // Only an empty chunk ends the transfer; a property gone before we read it is an
            // owner that broke off, and what came so far is not the whole.
            if (!chunk || !chunk->whole || chunk->type == None) {
                stage_ = Stage::idle;
                return Step::broken;
            }
            if (chunk->bytes.empty())
                stage_ = Stage::idle;
            else if (data)
                data->append(chunk->bytes);
            return Step::progress;
        }
        return Step::none;
    }

    // The property, deleted; not whole when it holds more than `limit` bytes, none when it
    // cannot be read.
    std::optional<Property> take(size_t limit)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        long units = long(std::min(limit, kChunkBytes) / 4 + 1);
        if (XGetWindowProperty(display_, window_, property_, 0, units, True, AnyPropertyType, &type, &format,
                &count, &after, &bytes)
            != Success)
            return std::nullopt;
        std::unique_ptr<unsigned char, int (*)(void*)> owned(bytes, XFree);
        if (after > 0) {
            XDeleteProperty(display_, window_, property_);
            return Property{type, {}, false};
        }
        size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
        std::string text = bytes ? std::string(reinterpret_cast<char*>(bytes), count * unit) : std::string();
        return Property{type, std::move(text)};
    }

    // No owner sends one property larger than the biggest X request.
    static constexpr size_t kChunkBytes = size_t(64) << 20;

    Display* display_;
    int wake_;
    bool stopped_ = false;
    Window window_ = 0;
    Atom clipboard_ = None;
    Atom property_ = None;
    Atom incr_ = None;
    Atom target_ = None;
    Stage stage_ = Stage::idle;
};

// Why the read misses data, for the log; empty when nothing is missing.
std::string missingFor(Session::Outcome outcome, size_t capBytes)
{
    switch (outcome) {
    case Session::Outcome::read:
    case Session::Outcome::refused:
        return {};
    case Session::Outcome::timedOut:
        return "владелец буфера обмена не ответил вовремя";
    case Session::Outcome::tooLarge:
        return "данные буфера обмена больше " + std::to_string(capBytes >> 20) + " МБ";
    case Session::Outcome::broken:
        return "владелец буфера обмена прервал передачу";
    }
    return {};
}

PasteboardSnapshot readSelection(Session& session, X11SelectionReader::Limits limits, Clock::time_point deadline)
{
    if (!session)
        return {{}, "нет связи с X-сервером"};
    if (!session.hasOwner())
        return {};
    std::string targets;
    auto outcome = session.convert(session.atom("TARGETS"), limits.perTarget, deadline, limits.sizeCapBytes, targets);
    if (outcome != Session::Outcome::read)
        return {{}, outcome == Session::Outcome::refused ? "владелец буфера обмена не назвал форматы"
                                                         : missingFor(outcome, limits.sizeCapBytes)};
    std::vector<Atom> atoms;
    const auto* values = reinterpret_cast<const long*>(targets.data());
    for (size_t i = 0; i < targets.size() / sizeof(long); ++i)
        atoms.push_back(Atom(values[i]));
    if (atoms.size() > X11SelectionReader::kTargetCap)
        return {{}, "владелец буфера обмена предложил больше " + std::to_string(X11SelectionReader::kTargetCap)
                + " форматов"};
    std::vector<std::string> names;
    // A name costs a round trip to the server.
    for (Atom atom : atoms) {
        if (Clock::now() >= deadline || session.stopping())
            return {{}, "не все форматы буфера обмена прочитаны вовремя"};
        names.push_back(session.name(atom));
    }
    auto offers = [&](const std::string& target) { return std::find(names.begin(), names.end(), target) != names.end(); };

    PasteboardSnapshot result;
    PasteboardItem item;
    size_t used = 0;
    // Reads one target into the item; false once the rest cannot be read.
    auto read = [&](Atom atom, const std::string& type) {
        if (Clock::now() >= deadline || session.stopping()) {
            result.missing = "не все форматы буфера обмена прочитаны вовремя";
            return false;
        }
        std::string data;
        auto outcome = session.convert(atom, limits.perTarget, deadline, limits.sizeCapBytes - used, data);
        if (outcome == Session::Outcome::read) {
            used += data.size();
            item[type] = std::move(data);
        }
        result.missing = missingFor(outcome, limits.sizeCapBytes);
        return result.complete();
    };
    bool going = true;
    // The text first, as UTF8_STRING has it: GTK puts CRLF line ends only into text/plain types.
    if (offers("UTF8_STRING"))
        going = read(session.atom("UTF8_STRING"), Pasteboard::kTextType);
    bool hasPng = offers("image/png");
    for (size_t i = 0; i < atoms.size() && going; ++i) {
        const std::string& target = names[i];
        if (target.empty() || isLeftOut(target) || item.count(target))
            continue;
        if (hasPng && target.starts_with("image/") && target != "image/png")
            continue;
        going = read(atoms[i], target);
    }
    if (!item.count(Pasteboard::kTextType) && item.count(kUtf8Plain))
        item[Pasteboard::kTextType] = item[kUtf8Plain];
    if (!item.empty())
        result.items.push_back(std::move(item));
    else if (result.complete())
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

PasteboardSnapshot X11SelectionReader::read(Limits limits) const
{
    auto deadline = Clock::now() + limits.total;
    // The thread owns its connection; a read that overruns is abandoned to finish on its own, and a
    // transfer left under way is drained there after the answer, until the reader goes.
    auto result = std::make_shared<std::promise<PasteboardSnapshot>>();
    auto future = result->get_future();
    {
        std::lock_guard lock(threads_->mutex);
        ++threads_->running;
    }
    std::thread([result, name = displayName_, selection = selection_, limits, deadline, threads = threads_] {
        {
            Session session(name, selection, threads->wake);
            result->set_value(readSelection(session, limits, deadline));
            if (session)
                session.drain();
        }
        std::lock_guard lock(threads->mutex);
        --threads->running;
        threads->ended.notify_all();
    }).detach();
    if (future.wait_until(deadline + milliseconds(50)) != std::future_status::ready)
        return {{}, "чтение буфера обмена не закончилось вовремя"};
    return future.get();
}

} // namespace platform
