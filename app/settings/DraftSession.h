#pragma once

#include "base/Observable.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace lexora {

// The edited copy of the one stored item open in a content page's editor, whether it differs
// from what is stored, and the request parked behind the "save changes?" question. It stores
// nothing itself: it reads stored items through `load`, and the page saves through its store.
// Main thread only.
template <class T> class DraftSession {
public:
    using ID = std::string;
    // Absent: nothing parked. Present and empty: a parked request to close the editor.
    using Request = std::optional<std::optional<ID>>;
    using Load = std::function<std::optional<T>(const ID&)>;
    // The draft as it is compared with the stored item (the actions page ignores sort order).
    using Comparable = std::function<T(const T& draft, const T& stored)>;
    // Writes the item through the page's store; whether it was stored.
    using Save = std::function<bool(const T&)>;

    explicit DraftSession(Load load, Comparable comparable = {})
        : load_(std::move(load))
        , comparable_(comparable ? std::move(comparable) : [](const T& draft, const T&) { return draft; })
    {
    }

    // Writable by the page; each tells its subscribers only of a real change.
    base::Observable<std::optional<ID>> selectedID;
    base::Observable<std::optional<T>> draft;
    base::Observable<Request> pendingSelection;

    // Not cached: the stored list may have changed since the last read.
    bool isDirty() const
    {
        const auto& current = draft.get();
        if (!current)
            return false;
        auto stored = load_(current->id);
        if (!stored) // deleted meanwhile: nothing left to lose by closing
            return false;
        return !(comparable_(*current, *stored) == *stored);
    }

    // Opens `id` (nullopt: closes the editor), or parks the request when the draft has edits.
    void request(const std::optional<ID>& id)
    {
        if (id == selectedID.get())
            return;
        if (isDirty())
            pendingSelection.set(Request(id));
        else
            openDirectly(id);
    }

    // The three writes keep this order so that a view never sees a parked request beside the
    // item it asked for.
    void openDirectly(const std::optional<ID>& id)
    {
        pendingSelection.set(std::nullopt);
        selectedID.set(id);
        draft.set(id ? load_(*id) : std::nullopt);
    }

    void close() { openDirectly(std::nullopt); }

    bool isAskingToSave() const { return pendingSelection.get().has_value(); }
    // Writing false is the question's cancel: the request is dropped, the edits stay.
    void setAskingToSave(bool asking)
    {
        if (!asking)
            pendingSelection.set(std::nullopt);
    }

    // The editor's own save button. The editor closes only when the store kept the draft;
    // after a failure the draft and its edits stay open so that nothing is lost.
    bool saveAndClose(const Save& save)
    {
        if (draft.get() && !save(*draft.get()))
            return false;
        close();
        return true;
    }

    // The question's "Сохранить": save, then carry out the parked request. A failed save drops
    // the request instead and leaves the edited draft open.
    bool answerSave(const Save& save)
    {
        if (draft.get() && !save(*draft.get())) {
            setAskingToSave(false);
            return false;
        }
        answerDiscard();
        return true;
    }

    // The question's "Не сохранять": the edits go, the parked request is carried out.
    void answerDiscard()
    {
        // A copy: opening clears the field it is read from.
        if (Request parked = pendingSelection.get())
            openDirectly(*parked);
    }

private:
    Load load_;
    Comparable comparable_;
};

} // namespace lexora
