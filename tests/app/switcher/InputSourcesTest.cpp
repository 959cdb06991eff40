/*
 * Drives InputSources against a simulated keyboard system, with time under the fixture's loop. The
 * system holds the sources and the current one; refresh() turns them into layouts, and start()
 * keeps them in step until stop(). Tests that never call start() must refresh by hand to see a
 * change in the system. The remaining cases cover dead-key composition, crediting typed text to a
 * layout, and the timed retries of select().
 */
#include "app/switcher/InputSources.h"

#include "base/LogSink.h"
#include "tests/app/switcher/SimLayouts.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;
using platform::sim::SimKeyboardSources;

namespace {

class InputSourcesTest : public test::MainLoopTest {
protected:
    InputSourcesTest() { system.setSources(test::simBuiltinSources()); }

    std::vector<std::string> ids() const
    {
        std::vector<std::string> list;
        for (const KeyLayout& layout : sources.layouts())
            list.push_back(layout.id());
        return list;
    }

    SimKeyboardSources system;
    // Holds a reference to system, so it must be declared after it: it is then built later and
    // destroyed first.
    InputSources sources{system};
};

constexpr const char* kDeadID = "org.freedesktop.xkb.us(dead)";

} // namespace

TEST_F(InputSourcesTest, ListsSourcesWithKeyMapsInTheSystemsOrder)
{
    auto input = test::simBuiltinSources();
    // An input method without a key map, and one that types too few keys to be a layout.
    SimKeyboardSources::Source method;
    method.info = {"org.freedesktop.ibus.anthy", "Anthy", {"ja"}, false};
    // The method borrows a full set of keys, so it is its info and not a lack of keys that keeps
    // it out of the list.
    method.keys = input.front().keys;
    SimKeyboardSources::Source sparse;
    sparse.info = {"org.freedesktop.xkb.sparse", "Sparse", {}};
    // Twenty plain keys, each typing something, are still too few for the source to be listed.
    for (int64_t code = 0; code < 20; ++code)
        sparse.keys[{code, false}] = "x";
    // Placed second, the method would shift every later layout by one if it were listed, which the
    // comparison of ids in order would show.
    input.insert(input.begin() + 1, method);
    input.push_back(sparse);
    system.setSources(input);

    sources.refresh();

    std::vector<std::string> expected;
    for (const KeyLayout& layout : B::all())
        expected.push_back(layout.id());
    expected.push_back(kDeadID);
    EXPECT_EQ(ids(), expected);
    EXPECT_EQ(sources.currentID(), B::us().id());
    // Return and Tab never get an entry; the ISO key and the key left of 1 do.
    const KeyLayout& russianPC = sources.layouts()[3];
    EXPECT_EQ(russianPC.plain(), B::russianPC().plain());
    // Key code 36 is Return.
    EXPECT_FALSE(russianPC.entry(36, false));
}

TEST_F(InputSourcesTest, OnlyInputMethodsGiveNoLayouts)
{
    SimKeyboardSources::Source method;
    method.info = {"org.freedesktop.ibus.anthy", "Anthy", {"ja"}, false};
    system.setSources({method});
    sources.refresh();
    EXPECT_TRUE(sources.layouts().empty());
    // Looking up the id of a source that was left out gives nothing, the same as for an unknown
    // id.
    EXPECT_FALSE(sources.layout("org.freedesktop.ibus.anthy"));
}

TEST_F(InputSourcesTest, DeadKeysTypeTheirAccentAndCompose)
{
    sources.refresh();
    auto dead = sources.layout(kDeadID);
    ASSERT_TRUE(dead);
    EXPECT_EQ(*dead->entry(39, false), "´");
    EXPECT_EQ(*dead->entry(22, true), "^");
    EXPECT_TRUE(dead->isDeadKey({39, false, false}));
    // The set holds strokes and not bare key codes: 39 is dead without Shift, 22 only with it.
    EXPECT_EQ(sources.allDeadKeys(), (std::unordered_set<KeyStroke>{{39, false, false}, {22, true, false}}));

    const struct {
        KeyStroke first;
        KeyStroke next;
        std::optional<std::string> layoutID;
        // Composition needs all three parts to fit: a dead first stroke, a next stroke it combines
        // with, and a layout that is listed and has that dead key. Space (49) after the dead key
        // gives the bare accent. A missing layout id gives nothing instead of falling back to the
        // current layout.
        std::optional<std::string> composed;
    } cases[] = {
        {{39, false, false}, {14, false, false}, kDeadID, "é"},
        {{39, false, false}, {14, true, false}, kDeadID, "É"},
        {{22, true, false}, {31, false, false}, kDeadID, "ô"},
        {{39, false, false}, {49, false, false}, kDeadID, "´"},
        {{39, false, false}, {7, false, false}, kDeadID, std::nullopt}, // no such composition
        {{0, false, false}, {14, false, false}, kDeadID, std::nullopt}, // "a" is no dead key
        {{39, false, false}, {14, false, false}, B::us().id(), std::nullopt},
        {{39, false, false}, {14, false, false}, "org.freedesktop.xkb.gone", std::nullopt},
        {{39, false, false}, {14, false, false}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sources.compose(c.first, c.next, c.layoutID), c.composed)
            << c.first.keyCode << " then " << c.next.keyCode << " in " << c.layoutID.value_or("none");
}

TEST_F(InputSourcesTest, KeystrokesAreCreditedToTheCurrentLayoutFirst)
{
    sources.refresh();
    const struct {
        std::string current;
        KeyStroke stroke;
        std::string text;
        // The layout that noteKeystroke() returns and that becomes the current id. The current
        // layout wins if it types the text, then the first in list order; if none does, the
        // current one stays. So key 0 with "ф" under US moves to Russian, which is listed before
        // Russian PC.
        std::string credited;
    } cases[] = {
        {B::russianPC().id(), {18, false, false}, "1", B::russianPC().id()}, // every layout types it
        {B::us().id(), {49, false, false}, " ", B::us().id()},
        {B::us().id(), {0, false, false}, "ф", B::russian().id()}, // the first listed that types it
        {B::us().id(), {0, false, true}, "Ф", B::russian().id()},
        {B::russian().id(), {0, false, false}, "a", B::us().id()},
        {B::us().id(), {0, false, false}, "€", B::us().id()}, // none types it
    };
    for (const auto& c : cases) {
        system.switchTo(c.current);
        // Sources are not started here, so the switch is seen only after a refresh. It also undoes
        // the layout credited in the previous case.
        sources.refresh();
        EXPECT_EQ(sources.noteKeystroke(c.stroke, c.text), c.credited) << c.text;
        EXPECT_EQ(sources.currentID(), c.credited) << c.text;
    }
}

TEST_F(InputSourcesTest, FollowsTheSystemWhileStarted)
{
    int changes = 0, listChanges = 0, otherListener = 0;
    // The returned subscriptions are kept in locals so that they last to the end of the test.
    auto refreshes = sources.subscribe([&] { ++changes; });
    // A second listener is told as well, not put in the first one's place.
    auto other = sources.subscribe([&] { ++otherListener; });
    auto subscription = sources.subscribeLayouts([&](const auto&) { ++listChanges; });
    sources.start();
    // start() itself refreshes once, and the first list counts as a change from the empty one.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(listChanges, 1);

    // Switching the current source moves only the id.
    system.switchTo(B::ukrainian().id());
    EXPECT_EQ(sources.currentID(), B::ukrainian().id());
    EXPECT_EQ(changes, 1);

    // The same ids again rebuild the list without telling its observers; a key map changed
    // under its old id is taken all the same.
    auto remapped = test::simBuiltinSources();
    remapped.front().keys[{0, false}] = "q";
    system.setSources(remapped);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(sources.layout(B::us().id())->plain().at(0), "q");

    system.setSources({test::simSource(B::us()), test::simSource(B::russianPC())});
    // A shorter list has different ids, so here both kinds of listener are told.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(listChanges, 2);
    EXPECT_EQ(ids(), (std::vector<std::string>{B::us().id(), B::russianPC().id()}));

    sources.start(); // a second start only refreshes
    EXPECT_EQ(changes, 4);
    sources.stop();
    system.setSources({test::simSource(B::us())});
    system.switchTo(B::us().id());
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(otherListener, 4);
    // After stop() the last state stays: two layouts, though the system now has one, and the
    // Ukrainian id, though it left the list earlier. The current id need not be among the layouts.
    EXPECT_EQ(ids().size(), 2u);
    EXPECT_EQ(sources.currentID(), B::ukrainian().id());
}

TEST_F(InputSourcesTest, SelectWaitsForTheSystemInTwoSeries)
{
    std::vector<std::string> notes;
    base::installLogSink([&](base::LogLevel, std::string_view message) { notes.emplace_back(message); });
    sources.refresh();
    const struct {
        std::string id;
        int lag;
        std::chrono::milliseconds wait;
        // Empty while select() is still waiting, so a pending case can be told from a failed one.
        std::optional<bool> result;
        // How often the system was asked to switch, not how often the current source was checked.
        int requests;
    } cases[] = {
        {B::us().id(), 0, std::chrono::milliseconds(0), true, 0}, // already current: the system is not asked
        {"org.freedesktop.xkb.gone", 0, std::chrono::milliseconds(0), false, 0},
        {B::russian().id(), 0, std::chrono::milliseconds(0), true, 1},
        {B::russianPC().id(), 3, std::chrono::milliseconds(20), std::nullopt, 1},
        {B::russianPC().id(), 3, std::chrono::milliseconds(30), true, 1},
        // The second series asks again after 15 sleeps; the last check is after 29.
        {B::ukrainian().id(), 20, std::chrono::milliseconds(190), std::nullopt, 2},
        {B::ukrainian().id(), 20, std::chrono::milliseconds(200), true, 2},
        {B::ukrainian().id(), 29, std::chrono::milliseconds(290), true, 2},
        {B::ukrainian().id(), -1, std::chrono::milliseconds(290), std::nullopt, 2},
        {B::ukrainian().id(), -1, std::chrono::milliseconds(300), false, 2},
    };
    for (const auto& c : cases) {
        // Every case starts from US, so an earlier selection cannot make a later one already
        // current.
        system.switchTo(B::us().id());
        system.selectLag = c.lag;
        system.selectRequests = 0;
        notes.clear();
        std::optional<bool> result;
        sources.select(c.id, [&](bool selected) { result = selected; });
        loop.advance(c.wait);
        EXPECT_EQ(result, c.result) << c.id << " after " << c.wait.count() << " ms";
        EXPECT_EQ(system.selectRequests, c.requests) << c.id;
        if (result == true) {
            EXPECT_EQ(sources.currentID(), c.id);
        }
        // The log line is checked only for a failure after real requests; an unknown id fails at
        // once with none.
        if (result == false && c.requests) {
            EXPECT_EQ(
                notes, std::vector<std::string>{"Lexora switcher: failed to select input source " + c.id});
        }
        // The callback above writes to this pass's result, so a waiting select has to end before
        // the variable goes out of scope.
        sources.select(B::us().id(), [](bool) {}); // ends a waiting select
    }
    // The sink captures notes by reference and must be removed before notes is destroyed.
    base::installLogSink(nullptr);
}
