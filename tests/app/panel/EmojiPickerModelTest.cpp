/*
 * Checks the picker model on its own, without a view: which emoji it lists and in what order, how
 * the selection moves, and what inserting, pinning and dropping do to the store. The helper struct
 * builds a model over a real store and a catalog of twelve, and flattens pins and results into one
 * list whose positions are the selection's indexes. Changes made directly in the store are
 * followed by a reset before the lists are compared, while the model's own pin and drop operations
 * refresh the lists themselves.
 */
#include "app/panel/EmojiPickerModel.h"

#include "app/stores/EmojiStore.h"
#include "core/emoji/EmojiCatalog.h"
#include "tests/app/stores/StoreTesting.h"

#include <gtest/gtest.h>

using namespace lexora;
using Drag = EmojiPickerModel::Drag;
using DropTarget = EmojiPickerModel::DropTarget;

namespace {

// Twelve emoji, A…L in catalog order; the cats share a word.
std::vector<Emoji> records()
{
    return {
        {"😀", 0, "улыбка", "grinning", {}},
        {"😂", 0, "слёзы радости", "tears of joy", {}},
        {"❤️", 8, "алое сердце", "red heart", {}},
        {"🐱", 3, "морда кошки", "cat face", {"кот"}},
        {"🐈", 3, "кошка", "cat", {"кот"}},
        {"🐶", 3, "морда собаки", "dog face", {}},
        {"🍎", 4, "красное яблоко", "red apple", {}},
        {"🚗", 5, "автомобиль", "automobile", {}},
        {"⚽", 6, "мяч", "soccer ball", {}},
        {"💡", 7, "лампочка", "light bulb", {}},
        {"✅", 8, "галочка", "check mark", {}},
        {"🏁", 9, "клетчатый флаг", "chequered flag", {}},
    };
}

// Declaration order matters: the store is built on the storage, and the model on the store and
// catalog. The insert callback collects texts in inserted, so tests see what would have been typed
// and in which order.
struct Picker {
    test::StorageFixture f;
    EmojiCatalog catalog{records()};
    EmojiStore store{*f.storage};
    EmojiPickerModel model{store, catalog};
    std::vector<std::string> inserted;

    Picker()
    {
        // A new database comes with a few pins of its own.
        std::vector<std::string> seeded = store.pinned.get();
        for (const std::string& pin : seeded)
            store.togglePin(pin);
        // Makes the model take up the emptied pins; without it the lists could still reflect the
        // initial ones.
        model.reset();
        model.insert = [this](const std::string& emoji) { inserted.push_back(emoji); };
    }

    // The pinned row followed by the grid.
    std::vector<std::string> combined() const
    {
        std::vector<std::string> out;
        for (const Emoji& emoji : model.pinned())
            out.push_back(emoji.e);
        for (const Emoji* emoji : model.results.get())
            out.push_back(emoji->e);
        return out;
    }
};

// The expected list when nothing is pinned or used.
std::vector<std::string> catalogOrder()
{
    std::vector<std::string> out;
    for (const Emoji& emoji : records())
        out.push_back(emoji.e);
    return out;
}

} // namespace

// Pins keep the order in which they were made. The grid then sorts by number of uses, 🍎 with 2
// before 🐶 with 1, and the unused ones follow in catalog order. 🚗 was used too but is not repeated
// in the grid, so the list has 13 entries: twelve from the catalog and the unknown 🦄.
TEST(EmojiPickerModel, WithoutAQueryPinsComeFirstThenEveryOtherEmojiByUse)
{
    Picker p;
    EXPECT_EQ(p.combined(), catalogOrder());
    p.store.togglePin("🚗");
    p.store.togglePin("\u2764"); // pinned without its selector: still the heart
    p.store.togglePin("🦄"); // not in the catalog
    for (const char* used : {"🍎", "🐶", "🍎", "🚗"})
        p.store.recordUse(used);
    p.model.reset();
    EXPECT_EQ(p.combined(),
        (std::vector<std::string>{"🚗", "❤️", "🦄", "🍎", "🐶", "😀", "😂", "🐱", "🐈", "⚽", "💡", "✅", "🏁"}));
    // A pin without a catalog record is still listed, with group -1 and empty names.
    Emoji bare = p.model.pinned()[2];
    EXPECT_EQ(bare, (Emoji{"🦄", -1, "", "", {}}));
    EXPECT_EQ(p.model.pinned()[1].e, "❤️") << "the catalog's record of the pinned heart";
}

TEST(EmojiPickerModel, AQueryShowsSearchResultsOnly)
{
    Picker p;
    p.store.togglePin("🐈");
    p.model.reset();
    // Moves off 0 so that the query's return to the first place counts as one change of the
    // selection.
    p.model.moveSelection(3);
    int selectionChanges = 0;
    // The subscription is held in a variable so that it lasts while the query changes.
    auto watch = p.model.selection.subscribe([&](int64_t) { ++selectionChanges; });
    p.model.query.set("кот");
    EXPECT_TRUE(p.model.pinned().empty());
    EXPECT_EQ(p.combined(), (std::vector<std::string>{"🐱", "🐈"})) << "pinned ones too";
    EXPECT_EQ(p.model.selection.get(), 0);
    EXPECT_EQ(selectionChanges, 1);
    p.model.moveSelection(1);
    p.model.query.set("кот");
    EXPECT_EQ(p.model.selection.get(), 1) << "the same query changes nothing";
    // Numbers count from 1, so this takes the first result although the second is selected.
    p.model.insertNumber(1);
    EXPECT_EQ(p.inserted, std::vector<std::string>{"🐱"});
    p.model.query.set("");
    EXPECT_EQ(p.combined().front(), "🐈");
}

TEST(EmojiPickerModel, SelectionIsClamped)
{
    Picker p;
    struct Row {
        int64_t from;
        int64_t delta;
        int64_t to;
    };
    // Twelve emoji give places 0 to 11, and a move beyond an end stops there: 4 - 9 gives 0 and 10
    // + 9 gives 11, while 0 + 9 stays within range and gives 9.
    const Row rows[] = {{4, -9, 0}, {4, -1, 3}, {10, 9, 11}, {11, 1, 11}, {0, -1, 0}, {2, 9, 11}, {0, 9, 9}};
    for (const Row& row : rows) {
        p.model.selection.set(row.from);
        p.model.moveSelection(row.delta);
        EXPECT_EQ(p.model.selection.get(), row.to) << row.from << " by " << row.delta;
    }
    p.model.query.set("нет такого");
    // Setting the selection directly is not limited to the list, so 5 stays even though there are
    // no results.
    p.model.selection.set(5);
    p.model.moveSelection(1);
    EXPECT_EQ(p.model.selection.get(), 5) << "an empty list moves nothing";
    p.model.insertSelected();
    EXPECT_TRUE(p.inserted.empty());
}

TEST(EmojiPickerModel, InsertByNumberAndCountUsesBeforeInserting)
{
    Picker p;
    // The usage lookup uses at, which throws if the emoji was not counted yet. Each emoji is
    // inserted once in this test, hence the expected count of 1.
    p.model.insert = [&](const std::string& emoji) {
        EXPECT_EQ(p.store.usage.get().at(Emoji::key(emoji)), 1) << "counted before the insertion";
        p.inserted.push_back(emoji);
    };
    // 0 stands for the tenth place, as on a keyboard's digit row: that is 💡 at index 9. Then 1
    // gives 😀, and the selection at 4 gives 🐈.
    p.model.insertNumber(0);
    p.model.insertNumber(1);
    p.model.selection.set(4);
    p.model.insertSelected();
    EXPECT_EQ(p.inserted, (std::vector<std::string>{"💡", "😀", "🐈"}));
    EXPECT_EQ(p.model.selection.get(), 4);
    EXPECT_EQ(p.combined(), catalogOrder()) << "the order changes only at the next reset";
    p.model.reset();
    auto shown = p.combined();
    EXPECT_EQ(
        std::vector<std::string>(shown.begin(), shown.begin() + 3), (std::vector<std::string>{"😀", "🐈", "💡"}))
        << "used once each: catalog order among them";

    // The search has two results, so neither the tenth nor the third place exists.
    p.model.query.set("кот");
    p.inserted.clear();
    p.model.insertNumber(0);
    p.model.insertNumber(3);
    EXPECT_TRUE(p.inserted.empty()) << "fewer than ten, and than three";
}

TEST(EmojiPickerModel, PinningTheSelectionMovesItAndTheSelectionFollows)
{
    Picker p;
    p.store.togglePin("😀");
    p.store.recordUse("🐶");
    p.model.reset();
    // Pinned: 😀; grid: 🐶 (used), then the catalog order.
    p.model.selection.set(4);
    ASSERT_EQ(p.combined()[4], "🐱");
    p.model.togglePinSelected();
    EXPECT_EQ(p.store.pinned.get(), (std::vector<std::string>{"😀", "🐱"}));
    // The new pin goes behind 😀, to place 1, and the selection moves from 4 to 1 with it. The grid
    // now begins at place 2, with 🐶.
    EXPECT_EQ(p.model.selection.get(), 1);
    EXPECT_EQ(p.combined()[2], "🐶");

    // Unpinning 😀 leaves 🐱 as the one pin. 🐶 has been used and comes before 😀, which puts 😀 and
    // the selection at place 2.
    p.model.selection.set(0);
    p.model.togglePinSelected();
    EXPECT_EQ(p.store.pinned.get(), std::vector<std::string>{"🐱"});
    EXPECT_EQ(p.combined(),
        (std::vector<std::string>{"🐱", "🐶", "😀", "😂", "❤️", "🐈", "🍎", "🚗", "⚽", "💡", "✅", "🏁"}));
    EXPECT_EQ(p.model.selection.get(), 2) << "back in the grid at its place by use";

    // A selection beyond the list names no emoji, so the toggle leaves the pins unchanged.
    p.model.selection.set(40);
    p.model.togglePinSelected();
    EXPECT_EQ(p.store.pinned.get(), std::vector<std::string>{"🐱"});
}

TEST(EmojiPickerModel, DropsPinReorderAndUnpin)
{
    Picker p;
    for (const char* pin : {"😀", "😂", "🦄"})
        p.store.togglePin(pin);
    p.model.reset();
    struct Row {
        const char* what;
        std::string emoji;
        std::optional<DropTarget> target;
        std::vector<std::string> pins;
    };
    // The rows build on one another: each starts from the pins the row before it left. Dropping 🍎
    // on slot 2 pushes 🦄 to slot 3, for example, and the next row moves it from there to the
    // front.
    const Row rows[] = {
        {"from the grid on slot 2", "🍎", DropTarget::pinned(2), {"😀", "😂", "🍎", "🦄"}},
        {"a pin on another slot", "🦄", DropTarget::pinned(0), {"🦄", "😀", "😂", "🍎"}},
        {"a pin the catalog does not know, unpinned", "🦄", DropTarget::unpin(), {"😀", "😂", "🍎"}},
        {"an emoji that is not pinned, on the unpin area", "🐶", DropTarget::unpin(), {"😀", "😂", "🍎"}},
        {"outside both", "😂", std::nullopt, {"😀", "😂", "🍎"}},
    };
    for (const Row& row : rows) {
        // The second field is false even for emoji that are pinned, so the outcome here rests on
        // the target and the stored pins, not on that flag.
        p.model.drag.set(Drag{row.emoji, false, {10, 20}, row.target});
        p.model.endDrag();
        EXPECT_EQ(p.store.pinned.get(), row.pins) << row.what;
        EXPECT_FALSE(p.model.drag.get()) << row.what;
        auto shown = p.combined();
        std::vector<std::string> expectedStart = row.pins;
        EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), shown.begin())) << row.what;
        // 🦄 is not among the twelve records, so the list is one longer while it is pinned and
        // twelve long after it is unpinned.
        bool unknownPinned = std::count(row.pins.begin(), row.pins.end(), "🦄") > 0;
        EXPECT_EQ(shown.size(), records().size() + unknownPinned)
            << row.what << ": results recomputed, nothing twice";
    }
    // Without a drag in progress, ending one changes nothing.
    p.model.endDrag();
    EXPECT_EQ(p.store.pinned.get(), (std::vector<std::string>{"😀", "😂", "🍎"}));
}

// Query, selection and drag are each moved away from their initial values first, so the reset has
// to restore all three. The abandoned drag had an unpin target, and it is dropped without being
// carried out.
TEST(EmojiPickerModel, ResetReturnsToTheStart)
{
    Picker p;
    p.model.query.set("кот");
    p.model.selection.set(1);
    p.model.drag.set(Drag{"🐱", true, {1, 2}, DropTarget::unpin()});
    p.model.reset();
    EXPECT_EQ(p.model.query.get(), "");
    EXPECT_EQ(p.model.selection.get(), 0);
    EXPECT_FALSE(p.model.drag.get());
    EXPECT_EQ(p.combined(), catalogOrder());
}
