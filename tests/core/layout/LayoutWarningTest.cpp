/*
 * Checks when a layout warning opens, where it starts, what replacement it plans and when it ends.
 * Buffers are built from runs of keys, each run typed in one layout. A warning keeps its start as
 * an absolute key position, and subtracting the buffer's droppedCount turns that into an index.
 */
#include "core/layout/LayoutWarning.h"
#include "tests/core/layout/LayoutFixture.h"

#include <gtest/gtest.h>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;
using Preview = LayoutWarning::Preview;

using test::ru;
using test::us;

TEST(LayoutWarning, OpensOnlyWhereAnAutomaticFixWould)
{
    auto fixer = test::fixer();
    EXPECT_EQ(LayoutWarning::open(test::typed({{us, "hello "}}), fixer, true), std::nullopt);
    // ghbdtn is привет typed on US keys. "hello " fills indexes 0 to 5, so the warning starts at
    // 6.
    auto warning = LayoutWarning::open(test::typed({{us, "hello ghbdtn "}}), fixer, true);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->start, 6);
    EXPECT_EQ(warning->target, B::russian());
}

TEST(LayoutWarning, StartsAtTheRunOfEarlierWrongWords)
{
    // vbh is мир on US keys, so the wrong run begins at index 4, not at ghbdtn at index 8.
    auto buffer = test::typed({{ru, "мир "}, {us, "vbh ghbdtn "}});
    buffer.droppedCount = 10;
    auto warning = LayoutWarning::open(buffer, test::fixer(), true);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->start, 4 + 10);
}

TEST(LayoutWarning, PlanFollowsKeysDroppedFromTheFront)
{
    auto fixer = test::fixer();
    // The runs take indexes 0 to 6, 7 to 10 and 11 to 14; with 40 keys dropped, these are
    // positions 40 to 54. The run already in Russian passes through unchanged.
    auto buffer = test::typed({{us, "ghbdtn "}, {ru, "мир "}, {us, "vbh "}});
    LayoutWarning warning(40, B::russian());
    buffer.droppedCount = 40;
    auto plan = warning.plan(buffer, fixer);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->range, (KeyRange{0, buffer.keys.size()})); // trailing space included
    EXPECT_EQ(plan->replacementText(), "привет мир мир ");

    LayoutWarning later(47, B::russian()); // 7 keys in: "мир vbh "
    auto tail = later.plan(buffer, fixer);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->range.lowerBound, 7u);
    EXPECT_EQ(tail->originalText(), "мир vbh ");

    LayoutWarning dropped(10, B::russian()); // its keys are gone and more: from the first key
    EXPECT_EQ(dropped.plan(buffer, fixer)->range.lowerBound, 0u);

    // Only the trailing space is left: nothing changes.
    EXPECT_EQ(LayoutWarning(54, B::russian()).plan(buffer, fixer), std::nullopt);
    EXPECT_EQ(LayoutWarning(51, B::russian()).plan(buffer, fixer)->replacementText(), "мир ");
}

TEST(LayoutWarning, IsErasedOnceNoWarnedKeyRemains)
{
    auto buffer = test::typed({{us, "hello ghbdtn "}});
    LayoutWarning warning(6, B::russian());
    EXPECT_FALSE(warning.isErased(buffer));
    // Seven keys leave index 6, the first warned key, in place; one more backspace removes it.
    while (buffer.keys.size() > 7)
        buffer.backspace();
    EXPECT_FALSE(warning.isErased(buffer));
    buffer.backspace();
    EXPECT_TRUE(warning.isErased(buffer));
}

TEST(LayoutWarning, Preview)
{
    auto planOf = [](const std::string& typedText) {
        // The plan is dereferenced unchecked, so the text must be one that gives a plan.
        auto buffer = test::typed({{&B::us(), typedText}});
        return *LayoutWarning(0, B::russian()).plan(buffer, test::fixer());
    };
    EXPECT_EQ(LayoutWarning::preview(planOf("ghbdtn   vbh ")), Preview::words("ghbdtn vbh", "привет мир"));
    EXPECT_EQ(LayoutWarning::preview(planOf("a b c d e f g")), Preview::count(7));
    EXPECT_EQ(LayoutWarning::preview(planOf("a b - c")), Preview::words("a b - c", "ф и - с"));
}
