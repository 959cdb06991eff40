#pragma once

#include "platform/pasteboard/Pasteboard.h"
#include "platform/pasteboard/X11SelectionReader.h"
#include "platform/pasteboard/X11SelectionWatch.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class TypingTimes;
class X11ExactTargets;
class X11SelectionFetches;

// The system clipboard through Qt: our writes and the change counter go through QClipboard;
// another owner's data is read by a bounded selection reader of our own, since Qt's reads wait
// seconds for a hung owner. Main thread.
class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();
    ~QtPasteboard() override;

    int64_t changeCount() override;
    bool holdsOwnWrite(int64_t count) override;
    PasteboardOwner owner() override;
    bool heldByFocusedProgram() override;
    std::vector<PasteboardItem> items() override { return snapshot().items; }
    PasteboardSnapshot snapshot() override;
    std::optional<std::string> dataOnly(const std::string& type) override;
    void write(const std::vector<PasteboardItem>& items) override;
    void restore(const PasteboardSnapshot& snapshot) override;
    std::optional<int64_t> fetches() override;
    std::optional<int64_t> refusals() override;
    void afterAnswers(std::function<void()> fn) override;
    std::optional<int64_t> listings() override;
    std::optional<std::string> frontSelectionText() override;
    void writeSelection(const std::string& text) override;
    void releaseSelection() override;
    // A terminal's selection typed over since it was made is no longer shown: `typing` tells.
    void judgeSelectionsBy(const TypingTimes* typing) { typing_ = typing; }

private:
    // Qt's count, and the takes at the time of our own, which Qt ignores, as the watch last knew.
    int64_t counted() const { return changes_ + owners_.tiedTakes(); }

    // Qt's count; the watch counts the takes at the time of our own, which Qt ignores.
    int64_t changes_ = 0;
    bool writing_ = false;
    int64_t changesDuringWrite_ = 0;
    X11SelectionReader reader_;
    X11SelectionReader selectionReader_{{}, "PRIMARY"};
    // Another owner's item, read once per owner: the owner's window and the time it took the
    // clipboard name it, where Qt's change counter may not have moved yet. A secret is not kept.
    X11SelectionWatch owners_;
    std::unique_ptr<QSocketNotifier> ownerChanges_;
    std::unique_ptr<X11SelectionFetches> fetches_;
    // Targets of a snapshot written back that Qt would send in another form, and the forms of
    // what we hold, while it is ours.
    std::unique_ptr<X11ExactTargets> exactTargets_;
    std::map<std::string, PasteboardForm> forms_;
    struct Read {
        X11SelectionWatch::Owner owner;
        PasteboardSnapshot snapshot;
    };
    std::optional<Read> read_;
    // Whether the clipboard is ours, by the server's word and not only Qt's.
    bool holdsClipboard(const X11SelectionWatch::Owner& owner);
    // The cached item while it still belongs to the clipboard's owner, or an incomplete one whose
    // owner went with nobody owning the clipboard since.
    const PasteboardSnapshot* cached(const X11SelectionWatch::Owner& owner) const;
    const TypingTimes* typing_ = nullptr;
    // The primary selection's text before our writes, put back when the last is released.
    std::optional<std::string> earlierSelection_;
    int selectionWrites_ = 0;
    QMetaObject::Connection connection_;
};

} // namespace platform
