/*
 * Runs a draft session through its states against stores the tests control, checking which item is
 * open, what the draft holds, which request is parked and how often each observable notifies. The
 * transition table pairs a starting state with a single step: one helper builds the state,
 * subscriptions are added after it, and a second helper performs the step, so the counts cover
 * that step alone. Later tests look at dirtiness, save order and refused saves, first over an
 * in-memory store and then over the real snippet and action stores.
 */
#include "app/settings/DraftSession.h"
#include "app/settings/ContentDrafts.h"
#include "app/stores/ActionsStore.h"
#include "app/stores/SnippetsStore.h"
#include "tests/app/stores/StoreTesting.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

using Session = DraftSession<Snippet>;
using Request = Session::Request;

const std::string kA = "AAAAAAAA-0000-0000-0000-000000000001";
const std::string kB = "BBBBBBBB-0000-0000-0000-000000000002";
// Is not put into the store, so opening it selects the id but yields no draft.
const std::string kGone = "CCCCCCCC-0000-0000-0000-000000000003";

// A store of two snippets that can be told to refuse writes.
struct FakeStore {
    // The kA item has to stay first: one test deletes it by erasing the front element.
    std::vector<Snippet> items{{kA, "aa", "first", true}, {kB, "bb", "second", true}};
    bool refuses = false;
    int saves = 0;

    std::optional<Snippet> load(const std::string& id) const
    {
        for (const Snippet& s : items)
            if (s.id == id)
                return s;
        return std::nullopt;
    }
    // A refusal returns before the loop, so the stored items keep their old contents. Otherwise
    // the item with the same id is replaced whole.
    bool save(const Snippet& snippet)
    {
        ++saves;
        if (refuses)
            return false;
        for (Snippet& s : items)
            if (s.id == snippet.id)
                s = snippet;
        return true;
    }
};

// The states build on each other: every one but closed has kA open, openDirty adds an edited text,
// and the two asking states add a request that the unsaved edit holds back.
enum class Start { closed, openClean, openDirty, askingForB, askingForNothing };
enum class Step {
    requestNone,
    requestA,
    requestB,
    requestGone,
    answerSave,
    answerSaveRefused,
    answerDiscard,
    answerCancel,
    writeAskingTrue,
    saveAndClose,
    saveAndCloseRefused,
};

// Expected notifications during one step. An empty {} in a row therefore means that the step must
// notify nobody.
struct Counts {
    int selected = 0, draft = 0, pending = 0;
    bool operator==(const Counts&) const = default;
};

struct Transition {
    const char* name;
    Start start;
    Step step;
    std::optional<std::string> selected;
    std::optional<std::string> draftText; // nullopt: no draft
    Request pending;
    Counts counts;
};

// Differs from the text of both stored snippets, so a row can tell a kept edit ("edited") from a
// reloaded kA ("first") or kB ("second").
const std::string kEdited = "edited";

// The edit comes before the request because a request on a clean draft opens its target at once,
// as the "clean, another item" row shows, and no question would be left to answer.
void prepare(Session& session, Start start)
{
    if (start == Start::closed)
        return;
    session.openDirectly(kA);
    if (start == Start::openClean)
        return;
    // Works on a copy and sets it back whole, since the draft can only notify its subscribers
    // through set.
    Snippet edited = *session.draft.get();
    edited.text = kEdited;
    session.draft.set(edited);
    if (start == Start::askingForB)
        session.request(kB);
    else if (start == Start::askingForNothing)
        session.request(std::nullopt);
}

void perform(Session& session, FakeStore& store, Step step)
{
    // Captures the store by reference, so a refusal switched on in a case below is already in
    // force when the session calls this.
    auto save = [&](const Snippet& s) { return store.save(s); };
    switch (step) {
    case Step::requestNone:
        session.request(std::nullopt);
        break;
    case Step::requestA:
        session.request(kA);
        break;
    case Step::requestB:
        session.request(kB);
        break;
    case Step::requestGone:
        session.request(kGone);
        break;
    // Makes the store refuse and then falls through to the same call as the plain answer, so the
    // two steps differ only in what the store returns.
    case Step::answerSaveRefused:
        store.refuses = true;
        [[fallthrough]];
    case Step::answerSave:
        session.answerSave(save);
        break;
    case Step::answerDiscard:
        session.answerDiscard();
        break;
    case Step::answerCancel:
        // Cancelling is writing false to the asking flag: this drops the parked request and leaves
        // the selection and the draft alone.
        session.setAskingToSave(false);
        break;
    case Step::writeAskingTrue:
        session.setAskingToSave(true);
        break;
    case Step::saveAndCloseRefused:
        store.refuses = true;
        [[fallthrough]];
    case Step::saveAndClose:
        session.saveAndClose(save);
        break;
    }
}

const Request kClear = std::nullopt;
// A request is an optional around an optional id. Here the outer one is set and the inner one
// empty, which means a parked wish to close. The inner type must be spelled out, because
// Request(std::nullopt) would be the empty outer one, equal to kClear.
const Request kParkedNothing = Request(std::optional<std::string>());
const Request kParkedB = Request(kB);

} // namespace

TEST(DraftSession, TransitionTable)
{
    // For example, "asking, save opens the target" starts on an edited kA with kB parked. Saving
    // clears the parked request, selects kB and loads its draft, one notification each, hence {1,
    // 1, 1}. A refused save only clears the request, hence {0, 0, 1}, and kA stays open with its
    // edits.
    const Transition rows[] = {
        {"closed, close again", Start::closed, Step::requestNone, {}, {}, kClear, {}},
        {"closed, open A", Start::closed, Step::requestA, kA, "first", kClear, {1, 1, 0}},
        {"closed, open a deleted item", Start::closed, Step::requestGone, kGone, {}, kClear, {1, 0, 0}},
        {"clean, the same item", Start::openClean, Step::requestA, kA, "first", kClear, {}},
        {"clean, another item", Start::openClean, Step::requestB, kB, "second", kClear, {1, 1, 0}},
        {"clean, close", Start::openClean, Step::requestNone, {}, {}, kClear, {1, 1, 0}},
        {"dirty, the same item", Start::openDirty, Step::requestA, kA, kEdited, kClear, {}},
        {"dirty, another item asks", Start::openDirty, Step::requestB, kA, kEdited, kParkedB, {0, 0, 1}},
        {"dirty, close asks", Start::openDirty, Step::requestNone, kA, kEdited, kParkedNothing, {0, 0, 1}},
        {"asking, the open item keeps the request", Start::askingForB, Step::requestA, kA, kEdited, kParkedB,
            {}},
        {"asking, close replaces the request", Start::askingForB, Step::requestNone, kA, kEdited,
            kParkedNothing, {0, 0, 1}},
        {"asking, save opens the target", Start::askingForB, Step::answerSave, kB, "second", kClear,
            {1, 1, 1}},
        {"asking, refused save keeps the edits", Start::askingForB, Step::answerSaveRefused, kA, kEdited,
            kClear, {0, 0, 1}},
        {"asking, discard opens the target", Start::askingForB, Step::answerDiscard, kB, "second", kClear,
            {1, 1, 1}},
        {"asking to close, discard closes", Start::askingForNothing, Step::answerDiscard, {}, {}, kClear,
            {1, 1, 1}},
        {"asking to close, save closes", Start::askingForNothing, Step::answerSave, {}, {}, kClear,
            {1, 1, 1}},
        {"asking, cancel keeps the edits", Start::askingForB, Step::answerCancel, kA, kEdited, kClear,
            {0, 0, 1}},
        {"asking, writing true does nothing", Start::askingForB, Step::writeAskingTrue, kA, kEdited, kParkedB,
            {}},
        {"dirty, the editor's save closes", Start::openDirty, Step::saveAndClose, {}, {}, kClear, {1, 1, 0}},
        {"dirty, a refused save stays open", Start::openDirty, Step::saveAndCloseRefused, kA, kEdited, kClear,
            {}},
        {"closed, discard without a question", Start::closed, Step::answerDiscard, {}, {}, kClear, {}},
    };
    for (const Transition& row : rows) {
        SCOPED_TRACE(row.name);
        // Store and session are new for every row, so neither a refusal nor a saved edit carries
        // over to the next one.
        FakeStore store;
        Session session([&](const std::string& id) { return store.load(id); });
        prepare(session, row.start);

        Counts counts;
        // Subscribed after prepare, or the notifications from opening and editing would be counted
        // too. Rows that expect zeros also require that subscribing does not itself call back. The
        // handles are kept until the row has been checked.
        auto s1 = session.selectedID.subscribe([&](const auto&) { ++counts.selected; });
        auto s2 = session.draft.subscribe([&](const auto&) { ++counts.draft; });
        auto s3 = session.pendingSelection.subscribe([&](const auto&) { ++counts.pending; });
        perform(session, store, row.step);

        EXPECT_EQ(session.selectedID.get(), row.selected);
        // Maps a missing draft to nullopt, so "no draft" and "a draft with empty text" stay
        // different results.
        EXPECT_EQ(
            session.draft.get() ? std::optional(session.draft.get()->text) : std::nullopt, row.draftText);
        EXPECT_EQ(session.pendingSelection.get(), row.pending);
        // The question is open exactly when the outer optional is set, also when the parked
        // request is to close and holds no id.
        EXPECT_EQ(session.isAskingToSave(), row.pending.has_value());
        EXPECT_EQ(counts.selected, row.counts.selected);
        EXPECT_EQ(counts.draft, row.counts.draft);
        EXPECT_EQ(counts.pending, row.counts.pending);
    }
}

TEST(DraftSession, SavedEditsReachTheStoreBeforeTheTargetOpens)
{
    FakeStore store;
    Session session([&](const std::string& id) { return store.load(id); });
    prepare(session, Start::askingForB);
    EXPECT_TRUE(session.answerSave([&](const Snippet& s) { return store.save(s); }));
    // The session has moved on to kB by now, so the edit can only be found in the store.
    EXPECT_EQ(store.load(kA)->text, kEdited);

    // Needs its own store and session, because the first session has already left kA and has no
    // edits to refuse.
    FakeStore refusing;
    refusing.refuses = true;
    Session kept([&](const std::string& id) { return refusing.load(id); });
    prepare(kept, Start::askingForB);
    EXPECT_FALSE(kept.answerSave([&](const Snippet& s) { return refusing.save(s); }));
    EXPECT_TRUE(kept.isDirty()) << "after a refused save the edits are still there to save again";
}

TEST(DraftSession, DraftNotifiesOnlyOnARealChange)
{
    FakeStore store;
    Session session([&](const std::string& id) { return store.load(id); });
    session.openDirectly(kA);
    int told = 0;
    auto subscription = session.draft.subscribe([&](const auto&) { ++told; });
    // Sets a fresh copy equal to the open draft, so the comparison has to be by value for the
    // count to stay at zero.
    session.draft.set(store.load(kA));
    EXPECT_EQ(told, 0);
    Snippet changed = *store.load(kA);
    // Leaves the text and the keyword as they were, so a change of the flag alone must be enough
    // to notify.
    changed.isEnabled = false;
    session.draft.set(changed);
    EXPECT_EQ(told, 1);
}

TEST(DraftSession, DirtyFollowsTheStoredItem)
{
    FakeStore store;
    Session session([&](const std::string& id) { return store.load(id); });
    EXPECT_FALSE(session.isDirty()) << "nothing open";
    session.openDirectly(kA);
    EXPECT_FALSE(session.isDirty());

    Snippet edited = *session.draft.get();
    edited.text = kEdited;
    session.draft.set(edited);
    EXPECT_TRUE(session.isDirty());
    // Writes to the store without going through the session. The draft turns clean only if isDirty
    // loads the stored item again instead of comparing with a copy kept from opening.
    store.save(edited);
    EXPECT_FALSE(session.isDirty()) << "the stored item now matches the draft";

    // Makes the draft dirty again first, so that the clean result below comes from the deletion
    // and not from the save above.
    edited.keyword = "other";
    session.draft.set(edited);
    store.items.erase(store.items.begin());
    EXPECT_FALSE(session.isDirty()) << "a deleted item has nothing left to save";
    EXPECT_EQ(session.selectedID.get(), kA) << "the page closes it, not the session";
}

TEST(DraftSession, EverySnippetFieldCounts)
{
    test::StorageFixture f;
    SnippetsStore store(*f.storage);
    Snippet stored{kA, "kw", "text", true};
    // Must succeed before the loop: without a stored kA there would be no draft, and the
    // dereference below would read an empty optional.
    ASSERT_TRUE(store.save(stored));
    auto session = makeSnippetDrafts(store);
    const std::vector<std::function<void(Snippet&)>> edits = {
        [](Snippet& s) { s.keyword = "kw2"; }, [](Snippet& s) { s.text = "text2"; },
        [](Snippet& s) { s.isEnabled = false; },
        [](Snippet& s) { s.id = kB; }, // another item's draft, but kB is not stored: clean
    };
    const bool dirty[] = {true, true, true, false};
    for (size_t i = 0; i < edits.size(); ++i) {
        // Opens kA anew in each round, because a field still changed from an earlier round would
        // make the later ones dirty by itself.
        session.openDirectly(kA);
        Snippet edited = *session.draft.get();
        edits[i](edited);
        session.draft.set(edited);
        EXPECT_EQ(session.isDirty(), dirty[i]) << i;
    }
}

TEST(DraftSession, AnActionDraftIgnoresItsSortOrder)
{
    test::StorageFixture f;
    ActionsStore store(*f.storage);
    auto session = makeActionDrafts(store);
    // Relies on a new storage fixture already holding at least one action; front on an empty list
    // is undefined.
    const std::string id = store.all->front().id;
    session.openDirectly(id);

    AIAction moved = *session.draft.get();
    // The sort order is the only difference from the stored action, so a clean draft shows that
    // the comparison leaves it out.
    moved.sortOrder += 5;
    session.draft.set(moved);
    EXPECT_FALSE(session.isDirty());

    const std::vector<std::function<void(AIAction&)>> edits = {
        [](AIAction& a) { a.title += "!"; },
        [](AIAction& a) { a.icon = "gift"; },
        [](AIAction& a) { a.prompt += "!"; },
        [](AIAction& a) { a.model = "other"; },
        [](AIAction& a) { a.isEnabled = !a.isEnabled; },
        [](AIAction& a) { a.keepFormatting = !a.keepFormatting; },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        // Starts from the moved copy, which was just found clean, so the one edited field alone
        // must make the draft dirty.
        AIAction edited = moved;
        edits[i](edited);
        session.draft.set(edited);
        EXPECT_TRUE(session.isDirty()) << i;
    }
}

TEST(DraftSession, ARefusedStoreKeepsTheEditorOpen)
{
    test::StorageFixture f;
    ActionsStore store(*f.storage);
    auto session = makeActionDrafts(store);
    const std::string id = store.all->front().id;
    session.openDirectly(id);
    AIAction edited = *session.draft.get();
    edited.title = "Мой перевод";
    session.draft.set(edited);

    // Refused only after the action has been opened and edited, so that the save is the step that
    // fails.
    f.refuseWrites("action");
    EXPECT_FALSE(session.saveAndClose([&](const AIAction& a) { return store.save(a); }));
    EXPECT_EQ(session.selectedID.get(), id);
    EXPECT_EQ(session.draft.get()->title, "Мой перевод");
    EXPECT_TRUE(session.isDirty());

    // Saves again through the same session without setting the draft anew, which works only if the
    // refused attempt kept both the selection and the edits.
    f.allowWrites("action");
    EXPECT_TRUE(session.saveAndClose([&](const AIAction& a) { return store.save(a); }));
    EXPECT_FALSE(session.draft.get());
    // Read from the store, since the successful save has closed the draft.
    EXPECT_EQ(store.action(id)->title, "Мой перевод");
}
