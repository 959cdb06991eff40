#pragma once

#include "base/Geometry.h"
#include "base/Observable.h"
#include "core/emoji/Emoji.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

class EmojiCatalog;
class EmojiStore;

// The emoji screen of the panel: the search, the pinned row, the grid (9 columns) of every emoji
// by use or of the search results, the selection over the pinned row followed by the grid, and
// pins moved by drag and drop. The pins and use counts live in the store. Main thread.
class EmojiPickerModel {
public:
    static constexpr int64_t kColumns = 9;
    static constexpr size_t kSearchLimit = 200;

    // Where a dragged emoji would land.
    class DropTarget {
    public:
        enum class Case { pinned, unpin };
        // At this position of the pinned row.
        static DropTarget pinned(int64_t index) { return DropTarget(Case::pinned, index); }
        static DropTarget unpin() { return DropTarget(Case::unpin, 0); }
        Case kind() const { return case_; }
        int64_t index() const { return index_; }
        bool operator==(const DropTarget&) const = default;

    private:
        DropTarget(Case c, int64_t index)
            : case_(c)
            , index_(index)
        {
        }
        Case case_;
        int64_t index_;
    };

    struct Drag {
        std::string emoji;
        bool fromPinned = false;
        base::Point location; // in the emoji screen, kept by the view
        std::optional<DropTarget> target;
        bool operator==(const Drag&) const = default;
    };

    // The shared catalog, first asked for when the emoji screen opens (the launch's warm-up
    // loads it before); nothing is shown before that.
    explicit EmojiPickerModel(EmojiStore& store);
    EmojiPickerModel(EmojiStore& store, const EmojiCatalog& catalog);
    EmojiPickerModel(const EmojiPickerModel&) = delete;
    EmojiPickerModel& operator=(const EmojiPickerModel&) = delete;

    // The search text; every change resets the selection and recomputes the results.
    base::Observable<std::string> query;
    // The grid, empty until the first `reset()`; written by the model only. The records are the
    // catalog's, which lives as long as the model.
    base::Observable<std::vector<const Emoji*>> results;
    // An index into the pinned row followed by the grid.
    base::Observable<int64_t> selection{0};
    base::Observable<std::optional<Drag>> drag;
    // Puts the emoji into the front application; the panel sets it.
    std::function<void(const std::string&)> insert = [](const std::string&) {};

    // The pinned row: empty while searching; a pin the catalog does not know is a bare entry.
    std::vector<Emoji> pinned() const;
    // An index into the pinned row followed by the grid; none outside them.
    std::optional<Emoji> entry(int64_t index) const;

    // Back to the start of the screen: no drag, no query, usage order taken afresh, selection 0.
    void reset();
    // By -1/+1 (Left, Right) or -9/+9 (Up, Down), kept inside the list.
    void moveSelection(int64_t delta);
    void insertSelected();
    // 1…9 the first nine entries, 0 the tenth.
    void insertNumber(int number);
    void togglePinSelected();
    void togglePin(const std::string& emoji);
    // Ends the drag in progress, dropping its emoji on its target.
    void endDrag();

private:
    void refreshResults();
    size_t count() const { return pinned().size() + results->size(); }
    void insertEntry(int64_t index);
    EmojiPickerModel(EmojiStore& store, const EmojiCatalog* catalog);

    EmojiStore& store_;
    const EmojiCatalog* catalog_;
    std::vector<const Emoji*> byUsage_;
    base::Subscription queryRule_;
};

} // namespace lexora
