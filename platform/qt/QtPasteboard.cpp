#include "platform/qt/QtPasteboard.h"

#include "platform/events/TypingTimes.h"
#include "platform/pasteboard/X11SelectionOwner.h"
#include "platform/qt/X11ExactTargets.h"
#include "platform/qt/X11SelectionFetches.h"
#include "platform/x11/X11Clients.h"
#include "platform/x11/X11Connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <chrono>
#include <set>

namespace platform {
namespace {

// A terminal answers at once; a selection whose time is not told stays in use.
constexpr auto kSelectionTimeTimeout = std::chrono::milliseconds(250);

bool isX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

// Whether `window` is one of this process's Qt windows.
bool isQtWindow(unsigned long window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Whether Qt sends the type `type` of a written item as the owner sent it: Qt sends the text as
// UTF8_STRING and each other type as its own target, as a type of that name in 8-bit units;
// STRING, TEXT, a pixmap and Firefox's links it makes from other data.
bool qtSendsAsItCame(const std::string& type, const PasteboardForm& form)
{
    static const std::set<std::string> kMadeByQt
        = {"UTF8_STRING", "STRING", "TEXT", "PIXMAP", "BITMAP", "text/x-moz-url"};
    if (form.format != 8 || form.type != form.target)
        return false;
    if (type == Pasteboard::kTextType)
        return form.target == "UTF8_STRING";
    return form.target == type && !kMadeByQt.count(form.target);
}

// What password managers put beside a secret.
bool isSecret(const PasteboardSnapshot& snapshot)
{
    if (snapshot.items.empty())
        return false;
    auto hint = snapshot.items.front().find("x-kde-passwordManagerHint");
    return hint != snapshot.items.front().end() && hint->second == "secret";
}

// Our own clipboard content, read without a round trip through the X server.
std::vector<PasteboardItem> ownItems(const QMimeData* mime)
{
    if (!mime)
        return {};
    // Every format as it was set: text() would prefer text/plain;charset=utf-8, which may carry
    // another program's CRLF line ends.
    PasteboardItem item;
    for (const QString& format : mime->formats()) {
        if (format == QStringLiteral("application/x-qt-image"))
            continue;
        QByteArray bytes = mime->data(format);
        item[format.toStdString()] = bytes.toStdString();
    }
    if (item.empty())
        return {};
    return {item};
}

} // namespace

QtPasteboard::QtPasteboard()
{
    if (isX11())
        owners_.setOurs(isQtWindow);
    connection_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] {
        ++changes_;
        if (writing_) {
            ++changesDuringWrite_;
        } else {
            // Another program's clipboard, or a copy in one of our own windows.
            forms_.clear();
            if (exactTargets_)
                exactTargets_->serve({});
        }
    });
    if (owners_.fd() >= 0) {
        ownerChanges_ = std::make_unique<QSocketNotifier>(owners_.fd(), QSocketNotifier::Read);
        QObject::connect(ownerChanges_.get(), &QSocketNotifier::activated, [this] { owners_.takeChanges(); });
    }
    // The filter installed last sees an event first: the count of fetches sees the requests that
    // the exact targets then answer.
    exactTargets_ = X11ExactTargets::install();
    fetches_ = X11SelectionFetches::install();
}

QtPasteboard::~QtPasteboard() { QObject::disconnect(connection_); }

int64_t QtPasteboard::changeCount()
{
    if (!isX11())
        return changes_;
    // One round trip, so that a tie made just now is known. A later take Qt tells of itself, once
    // its clock has reached it: our next write is not refused for an old time.
    owners_.current();
    return counted();
}

bool QtPasteboard::holdsOwnWrite(int64_t count)
{
    if (!isX11())
        return changeCount() == count;
    // Qt tells of another program's write only once its loop turns, while its clock may already
    // be past that write's time: a restore written then would win over that program's copy. The
    // server's word on the owner is not held back.
    X11SelectionWatch::Owner owner = owners_.current();
    if (counted() != count)
        return false;
    return !owners_.watching() || isQtWindow(owner.window);
}

PasteboardOwner QtPasteboard::owner()
{
    if (!isX11())
        return {};
    X11SelectionWatch::Owner owner = owners_.current();
    return {owner.window, owner.time};
}

bool QtPasteboard::heldByFocusedProgram()
{
    if (!isX11() || !owners_.watching())
        return true;
    X11SelectionWatch::Owner owner = owners_.current();
    Display* display = sharedX11Display();
    unsigned long focus = x11FocusWindow(display);
    // With the focus following the pointer, the program the keys go to is not known.
    return focus == 0 || x11SameProgram(display, owner.window, focus);
}

bool QtPasteboard::holdsClipboard(const X11SelectionWatch::Owner& owner)
{
    if (!QGuiApplication::clipboard()->ownsClipboard())
        return false;
    // Qt learns that another program took the clipboard only when its loop turns; asked then, it
    // would fetch that program's every format itself, with no time limit.
    return owner.window == 0 || isQtWindow(owner.window);
}

PasteboardSnapshot QtPasteboard::snapshot()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!isX11())
        return {ownItems(clipboard->mimeData()), {}};
    X11SelectionWatch::Owner owner = owners_.current();
    if (holdsClipboard(owner))
        return {ownItems(clipboard->mimeData()), {}, forms_};
    if (const PasteboardSnapshot* known = cached(owner))
        return *known;
    PasteboardSnapshot snapshot = reader_.read();
    if (isSecret(snapshot))
        read_.reset();
    else
        read_ = Read{owner, snapshot};
    return snapshot;
}

const PasteboardSnapshot* QtPasteboard::cached(const X11SelectionWatch::Owner& owner) const
{
    if (!read_)
        return nullptr;
    if (owner.window != 0)
        return read_->owner == owner ? &read_->snapshot : nullptr;
    // An owner that broke off its transfer and then went, with nobody owning the clipboard since
    // (the server names the time the last owner took it): its clipboard is not an empty one to put
    // back, but one that was not read whole.
    bool went = read_->owner.window != 0 && read_->owner.time != 0 && read_->owner.time == owner.time;
    return went && !read_->snapshot.complete() ? &read_->snapshot : nullptr;
}

std::optional<std::string> QtPasteboard::dataOnly(const std::string& type)
{
    if (!isX11())
        return Pasteboard::dataOnly(type);
    X11SelectionWatch::Owner owner = owners_.current();
    if (holdsClipboard(owner))
        return Pasteboard::dataOnly(type);
    std::vector<PasteboardItem> items;
    if (const PasteboardSnapshot* known = cached(owner))
        items = known->items;
    else
        items = reader_.readTypes({type}).items;
    if (items.empty() || !items.front().count(type))
        return std::nullopt;
    return items.front().at(type);
}

void QtPasteboard::write(const std::vector<PasteboardItem>& items)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    writing_ = true;
    changesDuringWrite_ = 0;
    forms_.clear();
    if (exactTargets_)
        exactTargets_->serve({});
    if (items.empty()) {
        clipboard->clear();
    } else {
        // The X11 clipboard holds one item. The text goes as the bytes it is: text that is not
        // valid UTF-8 is the owner's, not ours to mend.
        auto* mime = new QMimeData;
        for (const auto& [type, bytes] : items.front())
            mime->setData(QString::fromStdString(type), QByteArray::fromStdString(bytes));
        clipboard->setMimeData(mime);
    }
    if (fetches_) {
        std::vector<std::string> types;
        for (const auto& item : items)
            for (const auto& [type, bytes] : item)
                types.push_back(type);
        fetches_->clipboardHolds(types);
    }
    writing_ = false;
    // Every write counts once, whether or not Qt told of it.
    if (changesDuringWrite_ == 0)
        ++changes_;
}

void QtPasteboard::restore(const PasteboardSnapshot& snapshot)
{
    // A clipboard that nobody owns is one a clipboard manager fills with the newest item it
    // keeps, which may be the text we pasted in passing: an empty one stays ours, with no types.
    if (snapshot.items.empty() && isX11()) {
        write({PasteboardItem{}});
        return;
    }
    write(snapshot.items);
    if (snapshot.items.empty())
        return;
    forms_ = snapshot.forms;
    if (!exactTargets_)
        return;
    std::map<std::string, X11ExactTargets::Target> exact;
    for (const auto& [type, form] : snapshot.forms) {
        auto bytes = snapshot.items.front().find(type);
        if (bytes != snapshot.items.front().end() && !qtSendsAsItCame(type, form))
            exact[form.target] = {form.type, form.format, bytes->second};
    }
    exactTargets_->serve(exact);
}

std::optional<int64_t> QtPasteboard::fetches()
{
    if (!fetches_)
        return std::nullopt;
    return fetches_->count();
}

std::optional<int64_t> QtPasteboard::refusals()
{
    if (!fetches_)
        return std::nullopt;
    return fetches_->refusals();
}

void QtPasteboard::afterAnswers(std::function<void()> fn)
{
    if (fetches_)
        fetches_->afterAnswers(std::move(fn));
    else
        fn();
}

std::optional<int64_t> QtPasteboard::listings()
{
    if (!fetches_)
        return std::nullopt;
    return fetches_->listings();
}

std::optional<std::string> QtPasteboard::frontSelectionText()
{
    if (!isX11() || !selectionHeldByActiveWindow(sharedX11Display(), "PRIMARY"))
        return std::nullopt;
    if (typing_) {
        auto selected = selectionTime(sharedX11Display(), "PRIMARY", kSelectionTimeTimeout);
        if (selected && typing_->typedIntoFrontSince(*selected))
            return std::nullopt;
    }
    PasteboardSnapshot selected = selectionReader_.read();
    if (selected.items.empty())
        return std::nullopt;
    auto text = selected.items.front().find(kTextType);
    if (text == selected.items.front().end())
        return std::nullopt;
    return text->second;
}

void QtPasteboard::writeSelection(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    // What the user selected last is middle-clicked again after the paste: it comes back then.
    if (selectionWrites_++ == 0) {
        earlierSelection_.reset();
        if (clipboard->ownsSelection()) {
            earlierSelection_ = clipboard->text(QClipboard::Selection).toStdString();
        } else if (isX11()) {
            PasteboardSnapshot selected = selectionReader_.read();
            if (!selected.items.empty())
                if (auto earlier = selected.items.front().find(kTextType);
                    earlier != selected.items.front().end())
                    earlierSelection_ = earlier->second;
        }
    }
    clipboard->setText(QString::fromStdString(text), QClipboard::Selection);
}

void QtPasteboard::releaseSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || selectionWrites_ == 0 || --selectionWrites_ > 0)
        return;
    std::optional<std::string> earlier = std::exchange(earlierSelection_, std::nullopt);
    // Another program selected something meanwhile: that stays.
    if (!clipboard->ownsSelection())
        return;
    if (earlier && !earlier->empty())
        clipboard->setText(QString::fromStdString(*earlier), QClipboard::Selection);
    else
        clipboard->clear(QClipboard::Selection);
}

} // namespace platform
