/*
 * Follows typed keys through the keyboard tap into the snippet engine and checks when a keyword is
 * expanded. After a match the engine asks for a hold on the keyboard, deletes the keyword with
 * backspaces and then hands the rendered text to a paste callback, which reports back when it is
 * done. The fixture supplies these callbacks, so a test decides when the hold is taken and when
 * the paste ends. The last test covers the tap alone, while it waits for an input source.
 */
#include "app/textio/KeyboardTap.h"
#include "app/textio/SnippetEngine.h"

#include "platform/events/sim/SimInputEventSource.h"
#include "platform/keys/sim/SimKeySender.h"
#include "tests/app/stores/StoreTesting.h"
#include "tests/support/MainLoopFixture.h"

using namespace lexora;
using namespace std::chrono_literals;
using platform::EventMark;
using platform::InputEvent;
using platform::InputSource;

namespace {

constexpr int64_t kLeftCtrl = 55, kLeftShift = 56, kBackspace = 51, kReturn = 36, kLeft = 123;

class SnippetExpansionTest : public test::MainLoopTest {
protected:
    SnippetExpansionTest()
    {
        // The first keyword is the beginning of the second, so typing the longer one passes
        // through the shorter.
        engine.matcher.update({{"S1", ";да", "Да, {Дата}", true}, {"S2", ";дата", "сегодня", true}});
        tap.start();
    }

    // One key of the user's (or another source's) with the text it types.
    void key(const std::string& text, int64_t keyCode = 0, std::vector<int64_t> held = {},
        InputSource source = InputSource::user, EventMark mark = EventMark::none)
    {
        InputEvent event;
        event.kind = InputEvent::Kind::keyDown;
        event.keyCode = keyCode;
        event.text = text;
        event.heldKeys = std::move(held);
        event.source = source;
        event.mark = mark;
        source_.emit(event);
    }
    // The characters go in as separate key presses, so the engine may match in the middle of a
    // list, and those after the match then arrive during the expansion.
    void type(const std::vector<std::string>& characters)
    {
        for (const std::string& c : characters)
            key(c);
    }
    void click()
    {
        InputEvent event;
        event.kind = InputEvent::Kind::buttonDown;
        event.button = 1;
        source_.emit(event);
    }

    platform::sim::SimInputEventSource source_;
    platform::sim::SimKeySender sender;
    std::vector<std::string> pasted;
    std::function<void()> pasteDone;
    bool secure = false;
    // The callbacks are, in this order, the paste, the rendering of a snippet, the secure input
    // check, one that always says no here, and the hold. The paste keeps its completion instead of
    // calling it, so an expansion stays open until the test ends it. The rendering adds quotation
    // marks, which shows that its result is pasted and not the raw text.
    SnippetEngine engine{sender,
        {[this](const std::string& text, std::function<void()> done) {
             pasted.push_back(text);
             pasteDone = std::move(done);
         },
            [](const Snippet& s) { return "«" + s.text + "»"; }, [this] { return secure; },
            [] { return false; },
            [this](std::function<void()> fn) {
                if (holdIsLate)
                    holdTaken = std::move(fn);
                else
                    fn();
            }}};
    // The keyboard's hold is taken only when the test calls `holdTaken`.
    bool holdIsLate = false;
    std::function<void()> holdTaken;
    // Declared after the engine it feeds, so it is destroyed first and cannot pass a key to an
    // engine that is gone.
    KeyboardTap tap{engine, [this]() -> platform::InputEventSource* { return &source_; }};
};

} // namespace

TEST_F(SnippetExpansionTest, DeletesTheKeywordThenPastesOnTheVirtualClock)
{
    type({";", "д", "а", "т", "а"}); // ;да matches first: the shorter keyword ends the text first
    EXPECT_TRUE(engine.isExpanding());
    // The first pause is 30 ms, checked from both sides: nothing at 29, the backspaces at 30. The
    // second pause is checked the same way and starts from the backspaces, so the paste falls at
    // 60 ms.
    loop.advance(29ms);
    EXPECT_TRUE(sender.presses.empty());
    loop.advance(1ms);
    // The last two letters came after the hold was taken, so they add no backspaces.
    ASSERT_EQ(sender.presses.size(), 3u); // ";да" is three characters
    EXPECT_EQ(sender.presses[0], (platform::sim::SimKeySender::Press{kBackspace, 0, EventMark::ownInput}));
    loop.advance(29ms);
    EXPECT_TRUE(pasted.empty());
    loop.advance(1ms);
    EXPECT_EQ(pasted, std::vector<std::string>{"«Да, {Дата}»"});

    key("x"); // typing while the paste runs is not fed
    pasteDone();
    EXPECT_FALSE(engine.isExpanding());
    // Neither the letter typed during the paste nor the keyword is left, so the next keyword
    // starts from nothing.
    EXPECT_EQ(engine.matcher.buffer(), "");
}

// Each case puts one event between the second and third characters of the keyword. It expands if
// the event leaves the buffer as it was, and not if the caret may have moved or another character
// has joined the text.
TEST_F(SnippetExpansionTest, WhatEmptiesOrKeepsTheBuffer)
{
    struct Case {
        const char* name;
        std::function<void()> between; // after ";д", before "а"
        bool expands;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"a click", [&] { click(); }, false},
        {"another application", [&] { tap.applicationChanged(); }, false},
        {"Ctrl+A",
            [&] {
                key("a", 0, {kLeftCtrl, 0});
            },
            false},
        {"Shift held alone", [&] { key("", kLeftShift, {kLeftShift}); }, true},
        {"Return", [&] { key("", kReturn); }, false},
        {"an arrow", [&] { key("", kLeft); }, false},
        {"a typo and Backspace", [&] { key("ы"), key("", kBackspace); }, true},
        {"our own key", [&] { key("z", 6, {}, InputSource::own, EventMark::ownInput); }, true},
        {"the switcher's typing", [&] { key("z", 6, {}, InputSource::own, EventMark::switcherTyping); },
            true},
        {"a key the switcher replays", [&] { key("z", 6, {}, InputSource::own, EventMark::replay); }, false},
    };
    for (const Case& c : cases) {
        // The buffer may still hold characters from the case before, which would otherwise run
        // into this keyword.
        engine.matcher.reset();
        pasted.clear();
        type({";", "д"});
        c.between();
        key("а");
        loop.advance(100ms);
        EXPECT_EQ(pasted.size(), c.expands ? 1u : 0u) << c.name;
        // Ends the expansion so that the next case can start one. The exchange empties the stored
        // callback, so a case without a paste does not call that of an earlier case again.
        if (pasteDone)
            std::exchange(pasteDone, nullptr)();
    }
}

// Keys typed right after the keyword that reach the application before the hold takes the
// keyboard: their characters are deleted with the keyword and come back after the snippet's text;
// any other key moved on from the keyword, which then stays as typed.
TEST_F(SnippetExpansionTest, KeysAheadOfTheHoldGoWithTheKeywordOrKeepIt)
{
    struct Case {
        const char* name;
        std::function<void()> ahead;
        size_t backspaces;
        std::vector<std::string> pasted;
    };
    const Case cases[] = {
        {"nothing", [] {}, 3, {"«Да, {Дата}»"}},
        {"a space and a letter", [&] { type({" ", "и"}); }, 5, {"«Да, {Дата}» и"}},
        {"a key the switcher plays again", [&] { key("z", 6, {}, InputSource::own, EventMark::replay); }, 4,
            {"«Да, {Дата}»z"}},
        {"Backspace", [&] { key("", kBackspace); }, 0, {}},
        {"a letter, then Return", [&] { key("и"), key("", kReturn); }, 0, {}},
        {"Ctrl+A", [&] { key("a", 0, {kLeftCtrl}); }, 0, {}},
    };
    // From here on the hold is stored and not taken at once, which opens the gap in which the keys
    // of each case arrive.
    holdIsLate = true;
    for (const Case& c : cases) {
        engine.matcher.reset();
        sender.presses.clear();
        pasted.clear();
        type({";", "д", "а"});
        c.ahead();
        // The hold must have been requested even in the cases that cancel, as the decision is made
        // when it is taken. Emptying the stored callback makes this check meaningful for the next
        // case.
        ASSERT_TRUE(holdTaken) << c.name;
        std::exchange(holdTaken, nullptr)();
        loop.advance(100ms);
        EXPECT_EQ(sender.presses.size(), c.backspaces) << c.name;
        EXPECT_EQ(pasted, c.pasted) << c.name;
        if (pasteDone)
            std::exchange(pasteDone, nullptr)();
        // A cancelled expansion has no paste to report its end, so it must have closed by itself.
        EXPECT_FALSE(engine.isExpanding()) << c.name;
    }
}

TEST_F(SnippetExpansionTest, APasswordFieldExpandsNothing)
{
    secure = true;
    type({";", "д", "а"});
    // An expansion takes 60 ms, so a whole second leaves no room for a delayed one.
    loop.advance(1s);
    EXPECT_TRUE(sender.presses.empty());
    EXPECT_TRUE(pasted.empty());
    secure = false;
    key("а"); // what was typed in the password never completes a keyword afterwards
    loop.advance(1s);
    EXPECT_TRUE(pasted.empty());
}

class KeyboardTapTest : public test::MainLoopTest { };

TEST_F(KeyboardTapTest, WarnsOnceAndRetriesEveryThreeSecondsUntilTheInputThreadExists)
{
    platform::sim::SimInputEventSource source;
    platform::sim::SimKeySender sender;
    // No key reaches the engine in this test, so it needs none of its callbacks.
    SnippetEngine engine(sender, {});
    platform::InputEventSource* available = nullptr;
    KeyboardTap tap(engine, [&] { return available; });
    tap.start();
    // Nine seconds include several failed retries, yet the warning is logged once.
    loop.advance(9s);
    EXPECT_FALSE(tap.isInstalled());
    EXPECT_EQ(test::StorageFixture::logged(KeyboardTap::kMissingWarning), 1);
    available = &source;
    // The retry at nine seconds has just failed, so the next is due at twelve. A source that
    // becomes available in between is not noticed until then, which the last millisecond shows.
    loop.advance(2999ms);
    EXPECT_FALSE(tap.isInstalled());
    loop.advance(1ms);
    EXPECT_TRUE(tap.isInstalled());
}
