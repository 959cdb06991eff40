#include "platform/pasteboard/X11SelectionReader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <future>
#include <memory>
#include <set>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Targets that describe the selection rather than hold its data, text aliases that Qt
// regenerates from the text, and images that Qt converts on demand from the one it holds.
bool isLeftOut(const std::string& target)
{
    static const std::set<std::string> kLeftOut
        = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INCR", "UTF8_STRING", "STRING",
            "TEXT", "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8", "application/x-qt-image"};
    return kLeftOut.count(target) > 0;
}

class Session {
public:
    explicit Session(const std::string& name)
        : display_(XOpenDisplay(name.empty() ? nullptr : name.c_str()))
    {
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        property_ = XInternAtom(display_, "LEXORA_SELECTION", False);
        incr_ = XInternAtom(display_, "INCR", False);
    }
    ~Session()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    explicit operator bool() const { return display_ != nullptr; }

    bool hasOwner() { return XGetSelectionOwner(display_, clipboard_) != None; }

    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    std::string name(Atom atom)
    {
        char* text = XGetAtomName(display_, atom);
        std::string result = text ? text : "";
        if (text)
            XFree(text);
        return result;
    }

    // The target's data, waiting until `deadline`; none when it fails or comes too late.
    std::optional<std::pair<Atom, std::string>> convert(Atom target, Clock::time_point deadline)
    {
        XDeleteProperty(display_, window_, property_);
        XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
        XFlush(display_);
        while (true) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != SelectionNotify || event.xselection.selection != clipboard_
                    || event.xselection.target != target)
                    continue;
                if (event.xselection.property == None)
                    return std::nullopt;
                return property();
            }
            auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, int(left));
        }
    }

private:
    std::optional<std::pair<Atom, std::string>> property()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Up to 64 MB in one piece; an incremental transfer is not waited for.
        if (XGetWindowProperty(display_, window_, property_, 0, 16 << 20, True, AnyPropertyType, &type,
                &format, &count, &after, &data)
                != Success
            || type == incr_ || after > 0) {
            if (data)
                XFree(data);
            return std::nullopt;
        }
        std::string bytes;
        if (data) {
            size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
            bytes.assign(reinterpret_cast<char*>(data), count * unit);
            XFree(data);
        }
        return std::make_pair(type, std::move(bytes));
    }

    Display* display_;
    Window window_ = 0;
    Atom clipboard_ = None;
    Atom property_ = None;
    Atom incr_ = None;
};

std::vector<PasteboardItem> readSelection(
    const std::string& displayName, std::chrono::milliseconds perTarget, Clock::time_point deadline)
{
    Session session(displayName);
    if (!session || !session.hasOwner())
        return {};
    auto until = [&] { return std::min(deadline, Clock::now() + perTarget); };
    auto targets = session.convert(session.atom("TARGETS"), until());
    if (!targets)
        return {};
    std::vector<Atom> atoms;
    const auto* values = reinterpret_cast<const long*>(targets->second.data());
    for (size_t i = 0; i < targets->second.size() / sizeof(long); ++i)
        atoms.push_back(Atom(values[i]));

    PasteboardItem item;
    std::vector<std::string> names;
    for (Atom atom : atoms)
        names.push_back(session.name(atom));
    bool hasPng = std::find(names.begin(), names.end(), "image/png") != names.end();
    // The text first, from its best form.
    for (const char* textTarget : {"text/plain;charset=utf-8", "UTF8_STRING"}) {
        if (std::find(names.begin(), names.end(), textTarget) == names.end() || Clock::now() >= deadline)
            continue;
        if (auto data = session.convert(session.atom(textTarget), until())) {
            item[Pasteboard::kTextType] = std::move(data->second);
            break;
        }
    }
    for (size_t i = 0; i < atoms.size() && Clock::now() < deadline; ++i) {
        const std::string& target = names[i];
        if (target.empty() || isLeftOut(target) || item.count(target))
            continue;
        if (hasPng && target.starts_with("image/") && target != "image/png")
            continue;
        if (auto data = session.convert(atoms[i], until()))
            item[target] = std::move(data->second);
    }
    if (item.empty())
        return {};
    return {item};
}

} // namespace

X11SelectionReader::X11SelectionReader(std::string displayName)
    : displayName_(std::move(displayName))
{
}

std::vector<PasteboardItem> X11SelectionReader::read(
    std::chrono::milliseconds perTarget, std::chrono::milliseconds total) const
{
    auto deadline = Clock::now() + total;
    // The thread owns its connection; a read that overruns is abandoned to finish on its own.
    auto result = std::make_shared<std::promise<std::vector<PasteboardItem>>>();
    auto future = result->get_future();
    std::thread([result, name = displayName_, perTarget, deadline] {
        result->set_value(readSelection(name, perTarget, deadline));
    }).detach();
    if (future.wait_until(deadline + std::chrono::milliseconds(50)) != std::future_status::ready)
        return {};
    return future.get();
}

} // namespace platform
