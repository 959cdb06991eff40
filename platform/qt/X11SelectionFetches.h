#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Counts the requests the program with the keyboard focus makes for the text this process holds on
// the clipboard or the primary selection: a paste being served. A list of types or a marker asked
// for is no paste, and is not counted; nor is another program's request, such as a clipboard
// manager's, which reads every new clipboard at once. A request for a form of text we do not hold
// is refused, and the program goes on to ask for another (GTK asks for text/plain;charset=utf-8
// first): it is counted apart. Qt answers each request in the same turn of the main loop that
// counts it. Filters the application's events while it lives. Main thread.
class X11SelectionFetches final : public QAbstractNativeEventFilter {
public:
    // nullptr off X11.
    static std::unique_ptr<X11SelectionFetches> install();
    ~X11SelectionFetches() override;
    X11SelectionFetches(const X11SelectionFetches&) = delete;
    X11SelectionFetches& operator=(const X11SelectionFetches&) = delete;

    int64_t count() const { return count_; }
    // The requests of that program for a form of text the held data is not in.
    int64_t refusals() const { return refusals_; }
    // The types of the data this process now holds on the clipboard, as set: Qt serves each by its
    // own name, and text/plain also as UTF8_STRING, STRING and TEXT. The primary selection holds
    // only text.
    void clipboardHolds(const std::vector<std::string>& types);
    // Calls `fn` on a later turn of the main loop, once every request that reached the X server
    // before this call has been answered and the server has the answers: keys sent after `fn`
    // reach their program behind them. A starved process may find such a request still unread
    // when its wait for one ends.
    void afterAnswers(std::function<void()> fn);
    // How many times that program asked for the list of types: some watch the clipboard and take
    // no paste of a new owner whose list has not come.
    int64_t listings() const { return listings_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11SelectionFetches(std::vector<uint32_t> selections, std::vector<uint32_t> textTargets, uint32_t targets);
    // Whether Qt answers a request for `target` (one of the text targets) on `selection` with data.
    bool holds(uint32_t selection, uint32_t target) const;
    // Whether the request comes from the program the keys go to; with no window focused, any does.
    bool fromFocusedProgram(uint32_t requestor) const;

    std::vector<uint32_t> selections_;
    std::vector<uint32_t> textTargets_;
    uint32_t targets_ = 0;
    int64_t count_ = 0;
    int64_t refusals_ = 0;
    // The text targets Qt answers with data on the clipboard, and on the primary selection.
    std::vector<uint32_t> onClipboard_;
    std::vector<uint32_t> plainText_;
    // A window of ours that the server sends a marker to behind the requests it has for us; the
    // calls waiting for their marker, in order.
    uint32_t marker_ = 0;
    uint32_t markerType_ = 0;
    std::deque<std::function<void()>> waiting_;
    int64_t listings_ = 0;
};

} // namespace platform
