/*
 * Drives the emoji grid as a user would, with clicks, drags, queries and pins, and checks the
 * texts, the selection and the stored pins that result. The fixture joins a real store, catalog
 * and picker model to an offscreen view: a gesture on the canvas changes the picker, the picker
 * writes to the store, and the canvas and footer texts follow. A drag is a run of dragTo calls
 * closed by endGesture, and the last target before the close decides the drop. Separate tests
 * check the slot layout without a view, and the glyph cache's budget and drawing.
 */
#include "app/panel/EmojiGridView.h"

#include "app/panel/EmojiGridCanvas.h"
#include "app/panel/PanelFooterBar.h"
#include "app/stores/EmojiStore.h"
#include "core/emoji/EmojiCatalog.h"
#include "tests/app/panel/PanelViewTesting.h"
#include "tests/app/stores/StoreTesting.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace lexora;
using DropTarget = EmojiPickerModel::DropTarget;
using Drag = EmojiPickerModel::Drag;

namespace {

// The six named emoji take catalog places 0 to 5, so tests can address them by index. 🐱 and 🐈
// share the word "кот", which gives a search two results, and 🐈 has no Russian name, which makes
// the footer fall back to the English one.
std::vector<Emoji> records()
{
    std::vector<Emoji> out = {
        {"😀", 0, "улыбка", "grinning", {}},
        {"😂", 0, "слёзы радости", "tears of joy", {}},
        {"❤️", 8, "алое сердце", "red heart", {}},
        {"🐱", 3, "морда кошки", "cat face", {"кот"}},
        {"🐈", 3, "", "cat", {"кот"}},
        {"🍎", 4, "красное яблоко", "red apple", {}},
    };
    // Enough rows to scroll.
    for (char32_t c = 0x1F600 + 3; c < 0x1F600 + 60; ++c) {
        // The loop adds 57 more from U+1F603 on, past 😀 (U+1F600) and 😂 (U+1F602), so no emoji
        // occurs twice.
        std::u32string code(1, c);
        out.push_back({QString::fromUcs4(code.data(), 1).toStdString(), 1, "лицо", "face", {}});
    }
    return out;
}

// Members are built in the order they are declared, and later ones refer to earlier ones: the
// store needs the storage, the picker the store and catalog, the view the picker and store.
// Reordering them would hand out references to objects not yet constructed.
class EmojiGridViewTest : public ::testing::Test {
protected:
    EmojiGridViewTest()
    {
        // Toggling changes the pinned list, so the loop runs over a copy. Without the store's
        // initial pins, a cell's index equals its place in the catalog.
        std::vector<std::string> seeded = store.pinned.get();
        for (const std::string& pin : seeded)
            store.togglePin(pin);
        // Lets the picker recompute its lists from the emptied pins before the view is shown.
        picker.reset();
        picker.insert = [this](const std::string& emoji) { inserted.push_back(emoji); };
        view.resize(520, 460);
        test::showOffscreen(view);
    }

    // Toggles, so an emoji that is already pinned would lose its pin. Pending events are delivered
    // at the end, before a test reads cell positions.
    void pin(std::initializer_list<const char*> emoji)
    {
        for (const char* e : emoji)
            store.togglePin(e);
        picker.reset();
        QApplication::processEvents();
    }
    EmojiGridCanvas& canvas() { return *view.canvas(); }
    // Indexes run through the pinned row first and then the grid: with two pins, cell(1) is the
    // second pin and cell(2) the first grid cell. The index must have a cell, because the optional
    // rectangle is dereferenced unchecked.
    QPointF cell(int64_t index) { return QRectF(*canvas().cellRect(index)).center(); }
    QPointF below(const QRectF& rect) { return {rect.center().x(), rect.bottom() + 200}; }

    test::StorageFixture f;
    EmojiCatalog catalog{records()};
    EmojiStore store{*f.storage};
    EmojiPickerModel picker{store, catalog};
    std::vector<std::string> inserted;
    int settings = 0;
    EmojiGridView view{picker, store, [this] { ++settings; }};
};

// Writes a slot as its emoji and index, such as "B@1", or as "gap" when it has no emoji, so a
// whole layout compares as a list of strings.
std::vector<std::string> texts(const std::vector<EmojiGridCanvas::Slot>& places)
{
    std::vector<std::string> out;
    for (const auto& slot : places)
        out.push_back(slot.emoji ? slot.emoji->e + "@" + std::to_string(slot.index) : "gap");
    return out;
}

} // namespace

// A pinned emoji being dragged leaves the row while the others keep their old indexes: taking out
// B leaves A@0 and C@2. The gap then goes in at the target place, and target 9 ends up behind the
// two that remain. An emoji dragged from the grid takes nothing out, so all three stay around the
// gap.
TEST(EmojiGridCanvas, Slots)
{
    std::vector<Emoji> pinned = {{"A", 0, "", "", {}}, {"B", 0, "", "", {}}, {"C", 0, "", "", {}}};
    auto drag = [](std::string e, bool fromPinned, std::optional<DropTarget> target) {
        return std::optional(Drag{std::move(e), fromPinned, {}, target});
    };
    using V = std::vector<std::string>;
    const std::pair<std::optional<Drag>, V> cases[] = {
        {std::nullopt, {"A@0", "B@1", "C@2"}}, {drag("B", true, std::nullopt), {"A@0", "C@2"}},
        {drag("B", true, DropTarget::pinned(0)), {"gap", "A@0", "C@2"}},
        {drag("B", true, DropTarget::pinned(9)), {"A@0", "C@2", "gap"}}, // limited to the slots
        {drag("B", true, DropTarget::unpin()), {"A@0", "C@2"}},
        {drag("B", false, DropTarget::pinned(1)), {"A@0", "gap", "B@1", "C@2"}}, // from the grid
    };
    for (const auto& [state, expected] : cases)
        EXPECT_EQ(texts(EmojiGridCanvas::slotsOf(pinned, state)), expected);
}

TEST_F(EmojiGridViewTest, SectionsByPinsQueryAndResults)
{
    EXPECT_TRUE(canvas().texts().isEmpty()); // no pins, no query: the plain grid
    test::snapshot(view, "emoji-plain");

    pin({"❤️", "🍎"});
    EXPECT_EQ(canvas().texts(),
        (QStringList{"Закреплённые", "перетаскивай, чтобы менять порядок; вниз — открепить", "Все эмодзи",
            "сначала — те, что ставишь чаще"}));
    // After a reset the selection is at place 0, here the pinned heart, so the footer offers to
    // unpin it.
    EXPECT_EQ(test::visibleTexts(*view.footer()),
        (std::vector<std::string>{"❤️", "алое сердце", "Вставить", "Открепить"}));
    test::snapshot(view, "emoji-pinned");

    picker.query.set("кот");
    EXPECT_TRUE(canvas().texts().isEmpty());
    EXPECT_FALSE(canvas().pinnedShown());
    picker.query.set("нет такого");
    EXPECT_EQ(canvas().texts(), QStringList{"Ничего не найдено"});
    // With no results there is no emoji to name, so the footer shows a general title and the pin
    // command.
    EXPECT_EQ(
        test::visibleTexts(*view.footer()), (std::vector<std::string>{"Эмодзи", "Вставить", "Закрепить"}));
    test::snapshot(view, "emoji-nothing-found");
    test::expectPlainLabels(view);
}

TEST_F(EmojiGridViewTest, FooterNamesTheSelectionAndItsPin)
{
    picker.query.set("кот");
    picker.moveSelection(1); // 🐈 has no Russian name
    EXPECT_EQ(
        test::visibleTexts(*view.footer()), (std::vector<std::string>{"🐈", "cat", "Вставить", "Закрепить"}));
    store.togglePin("🐈");
    // Setting the same query again would change nothing, so it is cleared first to make the search
    // run anew. That also returns the selection to 0, hence the second move to 🐈.
    picker.query.set("");
    picker.query.set("кот");
    picker.moveSelection(1);
    EXPECT_EQ(
        test::footerCommands(*view.footer()), (std::vector<std::string>{"Вставить ↵", "Открепить Ctrl P"}));
    view.footer()->settingsButton()->click();
    EXPECT_EQ(settings, 1);
}

TEST_F(EmojiGridViewTest, ClickSelectsAndInsertsAtOnce)
{
    // Nothing is pinned, so cell 2 is also place 2 in the results.
    QTest::mouseClick(view.canvas(), Qt::LeftButton, {}, cell(2).toPoint());
    EXPECT_EQ(*picker.selection, 2);
    EXPECT_EQ(inserted, (std::vector<std::string>{picker.results.get()[2]->e}));
}

TEST_F(EmojiGridViewTest, DraggingWithinThePinnedRowMovesTheEmoji)
{
    pin({"😀", "😂", "❤️"});
    // Taken before the drag begins, because the pinned row is laid out differently while one of
    // its emoji is dragged.
    QPointF start = cell(2);
    canvas().dragTo(start, cell(0));
    ASSERT_TRUE(picker.drag.get());
    EXPECT_EQ(picker.drag.get()->target, DropTarget::pinned(0));
    EXPECT_EQ(canvas().texts().last(), "перетащи сюда, чтобы открепить");
    test::snapshot(view, "emoji-drag-reorder");

    // Past the last pinned emoji the gap stays at the end.
    canvas().dragTo(start, cell(2) + QPointF(EmojiGridCanvas::kCellWidth * 3, 0));
    // Without the dragged heart two emoji remain, which leaves slots 0, 1 and 2; three cells
    // further right still means slot 2.
    EXPECT_EQ(picker.drag.get()->target, DropTarget::pinned(2));
    // The pointer goes back to slot 0 before the drop, and the stored order below comes from this
    // last target.
    canvas().dragTo(start, cell(0));
    canvas().endGesture();
    EXPECT_EQ(store.pinned.get(), (std::vector<std::string>{"❤️", "😀", "😂"}));
    EXPECT_FALSE(picker.drag.get());
}

TEST_F(EmojiGridViewTest, DraggingAPinnedEmojiOntoTheGridUnpinsIt)
{
    pin({"😀", "😂"});
    QPointF start = cell(0);
    // With two pins, cell 4 is the third cell of the grid.
    canvas().dragTo(start, cell(4));
    EXPECT_EQ(picker.drag.get()->target, DropTarget::unpin());
    EXPECT_EQ(canvas().texts().last(), "отпусти — эмодзи открепится");
    test::snapshot(view, "emoji-drag-unpin");
    canvas().endGesture();
    EXPECT_EQ(store.pinned.get(), (std::vector<std::string>{"😂"}));
}

TEST_F(EmojiGridViewTest, DroppingOutsideBothAreasChangesNothing)
{
    pin({"😀", "😂"});
    canvas().dragTo(cell(0), QPointF(canvas().width() / 2.0, canvas().height() + 40));
    // No target differs from the unpin target: a point 40 below the canvas belongs to neither
    // area, so the drop leaves the pins alone.
    EXPECT_FALSE(picker.drag.get()->target);
    canvas().endGesture();
    EXPECT_EQ(store.pinned.get(), (std::vector<std::string>{"😀", "😂"}));
}

TEST_F(EmojiGridViewTest, DraggingFromTheGridPinsIntoTheEmptyRow)
{
    QPointF start = cell(3);
    // Remembered by its text, since the drop moves it from the results to the pinned row.
    std::string dragged = picker.results.get()[3]->e;
    canvas().dragTo(start, QPointF(start.x(), canvas().height() - 4));
    // The pinned section opens with its placeholder; the source cell stays, faded.
    EXPECT_EQ(canvas().texts(),
        (QStringList{"Закреплённые", "перетаскивай, чтобы менять порядок; вниз — открепить",
            "Отпусти здесь, чтобы закрепить", "Все эмодзи", "сначала — те, что ставишь чаще"}));
    test::snapshot(view, "emoji-drag-placeholder");
    // Read only now, because without pins the section appears once the first dragTo has started a
    // drag.
    QPointF placeholder(canvas().pinnedArea().center());
    canvas().dragTo(start, placeholder);
    EXPECT_EQ(picker.drag.get()->target, DropTarget::pinned(0));
    EXPECT_EQ(picker.drag.get()->location, (base::Point{placeholder.x(), placeholder.y()}));
    EXPECT_FALSE(canvas().texts().contains("Отпусти здесь, чтобы закрепить")); // the gap took its place
    test::snapshot(view, "emoji-drag-pin");
    canvas().endGesture();
    EXPECT_EQ(store.pinned.get(), (std::vector<std::string>{dragged}));
}

TEST_F(EmojiGridViewTest, SearchResultsCannotBeDragged)
{
    picker.query.set("кот");
    // A move of 30 in both directions is well past what starts a drag with the mouse, so it is the
    // query that rules the drag out.
    canvas().dragTo(cell(0), cell(0) + QPointF(30, 30));
    EXPECT_FALSE(picker.drag.get());
}

TEST_F(EmojiGridViewTest, TheMouseStartsADragOnlyAfterFourPixels)
{
    pin({"😀"});
    QPoint from = cell(0).toPoint();
    QTest::mousePress(view.canvas(), Qt::LeftButton, {}, from);
    // A step of 2 across and 1 down stays under four pixels. The event names no button of its own
    // and lists the left one as held, as Qt reports a move during a press.
    QMouseEvent small(QEvent::MouseMove, from + QPoint(2, 1), view.canvas()->mapToGlobal(from + QPoint(2, 1)),
        Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view.canvas(), &small);
    EXPECT_FALSE(picker.drag.get());
    QPoint far = cell(3).toPoint();
    QMouseEvent move(
        QEvent::MouseMove, far, view.canvas()->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view.canvas(), &move);
    EXPECT_TRUE(picker.drag.get());
    QTest::mouseRelease(view.canvas(), Qt::LeftButton, {}, far);
    EXPECT_FALSE(picker.drag.get());
    EXPECT_TRUE(inserted.empty()); // a drag is not a click
}

TEST_F(EmojiGridViewTest, SelectionScrollsIntoView)
{
    pin({"😀"});
    view.resize(520, 300);
    QApplication::processEvents();
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    // One pinned emoji and 62 in the grid make 63 places, so last is 62.
    auto last = int64_t(picker.pinned().size() + picker.results->size()) - 1;
    picker.moveSelection(last);
    EXPECT_GT(bar->value(), 0);
    picker.moveSelection(-last); // back into the pinned row: its section at the top
    EXPECT_EQ(bar->value(), int(canvas().pinnedArea().top()));
}

TEST(EmojiGlyphCache, StaysWithinItsBudget)
{
    EmojiGlyphCache cache(64 * 1024);
    const QImage& first = cache.image("😀", 28, 1.0);
    // Measured before the cache fills up, since the reference in first need not stay valid once
    // images are dropped.
    qsizetype one = first.sizeInBytes();
    ASSERT_GT(one, 0);
    for (char32_t c = 0x1F600; c < 0x1F650; ++c)
        cache.image(QString::fromUcs4(&c, 1), 28, 1.0);
    EXPECT_LE(cache.bytes(), cache.budget());
    // Integer division: the cache holds as many whole images as fit, which works out because the
    // images are equally large.
    EXPECT_EQ(cache.count(), cache.budget() / one);
    // A hit is the same image, not a new one.
    const QImage& again = cache.image(QString::fromUcs4(U"\U0001F64F", 1), 28, 1.0);
    qsizetype count = cache.count();
    EXPECT_EQ(&again, &cache.image(QString::fromUcs4(U"\U0001F64F", 1), 28, 1.0));
    EXPECT_EQ(cache.count(), count);
    EXPECT_EQ(EmojiGlyphCache::font(28).family(), "Noto Color Emoji");
}

namespace {

// The width of what was painted: the columns with any pixel that is not transparent.
int paintedWidth(const QImage& image)
{
    // Starting values outside the image let the first painted pixel set both ends: columns 3 to 30
    // give 28. A fully transparent image gives a negative width.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last - first + 1;
}

} // namespace

// A sequence joined by zero-width joiners is one emoji, drawn as one glyph in its tile.
TEST(EmojiGlyphCache, DrawsAJoinedSequenceAsOneGlyph)
{
    constexpr int kSize = 28;
    EmojiGlyphCache cache;
    // A plain emoji must paint more than 14 columns first; otherwise the upper limits below would
    // also hold for blank images.
    ASSERT_GT(paintedWidth(cache.image(QStringLiteral("🔥"), kSize, 1.0)), kSize / 2);
    // Drawn as parts, two glyphs side by side fill the image from edge to edge.
    for (const char* joined : {"❤️‍🔥", "🏳️‍🌈", "👩‍💻"})
        EXPECT_LE(paintedWidth(cache.image(QString::fromUtf8(joined), kSize, 1.0)), kSize) << joined;
}
