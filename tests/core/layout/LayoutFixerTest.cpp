/*
 * Drives LayoutFixer with typed keys and checks the plan it returns: a half-open range of key
 * indexes, the keys to put there and the target layout. autoPlan decides by itself whether a
 * finished word was typed in the wrong layout, while manualPlan converts on request within a
 * chosen scope. Both rest on the fixture's models, where "ghbdtn" is gibberish in English and a
 * dictionary word in Russian. The closing tests cover the choice of a destination layout and the
 * conversion of bare keys, which work without a plan.
 */
#include "tests/core/layout/LayoutFixture.h"

#include <gtest/gtest.h>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;
using test::typed;

using test::ru;
using test::us;

TEST(LayoutFixer, AutoPlanNeedsAFinishedWord)
{
    auto fixer = test::fixer();
    // Without the trailing space the word may still grow, so there is no plan yet.
    EXPECT_EQ(fixer.autoPlan(typed({{us, "ghbdtn"}}), true), std::nullopt);
    auto plan = fixer.autoPlan(typed({{us, "ghbdtn "}}), true);
    ASSERT_TRUE(plan);
    // The space at index 6 ends the word but stays outside the range, so it is not replaced.
    EXPECT_EQ(plan->range, (KeyRange{0, 6}));
    EXPECT_EQ(plan->originalText(), "ghbdtn");
    EXPECT_EQ(plan->replacementText(), "привет");
    EXPECT_EQ(plan->target, B::russian());
    EXPECT_EQ(plan->replacement[0].layoutID, B::russian().id());
    EXPECT_EQ(plan->replacement[0].stroke, (KeyStroke{5, false, false}));
    EXPECT_EQ(fixer.autoPlan(TypedBuffer(300), true), std::nullopt);
    // Spaces alone finish no word.
    EXPECT_EQ(fixer.autoPlan(typed({{us, "   "}}), true), std::nullopt);
}

TEST(LayoutFixer, AutoPlanNeedsAPairOfTwoThatHoldsTheTypedLayout)
{
    auto buffer = typed({{us, "ghbdtn "}});
    // A pair of one layout leaves no destination, and the pair of three below leaves more than
    // one, so automatic fixing stays silent for both.
    EXPECT_EQ(
        test::fixer({B::us(), B::russian()}, std::vector{B::russian()}).autoPlan(buffer, true), std::nullopt);
    EXPECT_EQ(test::fixer({B::us(), B::russian()}, std::vector{B::us(), B::russian(), B::ukrainian()})
                  .autoPlan(buffer, true),
        std::nullopt);
    // Being enabled is not enough: the default pair is U.S. and Russian, and these keys carry the
    // id of a third layout.
    auto enabledNotPaired = typed({{&B::usInternationalPC(), "ghbdtn "}});
    EXPECT_EQ(test::fixer({B::us(), B::usInternationalPC(), B::russian()}).autoPlan(enabledNotPaired, true),
        std::nullopt);
}

TEST(LayoutFixer, ShortWordsBeforeAWrongWordComeAlong)
{
    auto buffer = typed({{us, "lf ghbdtn "}});
    auto plan = test::fixer().autoPlan(buffer, true);
    ASSERT_TRUE(plan);
    // "lf" takes keys 0 and 1, the space key 2 and "ghbdtn" keys 3 to 8, so taking the short word
    // along moves the start from 3 to 0.
    EXPECT_EQ(plan->range, (KeyRange{0, 9}));
    EXPECT_EQ(plan->replacementText(), "да привет");
    // With false as the second argument the plan covers the wrong word alone.
    auto without = test::fixer().autoPlan(buffer, false);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->range, (KeyRange{3, 9}));
}

TEST(LayoutFixer, LookBackStopsAfterThreeWords)
{
    auto plan = test::fixer().autoPlan(typed({{us, "f f f f ghbdtn "}}), true);
    ASSERT_TRUE(plan);
    // The four "f" stand at 0, 2, 4 and 6. Three words back from "ghbdtn" at 8 is index 2, so the
    // first "f" stays as typed.
    EXPECT_EQ(plan->range, (KeyRange{2, 14}));
    EXPECT_EQ(plan->replacementText(), "а а а привет");
}

TEST(LayoutFixer, ATooShortWordFollowsTheLayoutOfTheWordBefore)
{
    auto afterRussian = test::fixer().autoPlan(typed({{ru, "мир "}, {us, "lf "}}), true);
    ASSERT_TRUE(afterRussian);
    // "мир " fills keys 0 to 3. Only "lf" is replaced, as the word before it already is in the
    // target layout.
    EXPECT_EQ(afterRussian->range, (KeyRange{4, 6}));
    EXPECT_EQ(afterRussian->replacementText(), "да");
    EXPECT_EQ(afterRussian->target, B::russian());
    // The word before reads as English, so "lf" is left in English too.
    EXPECT_EQ(test::fixer().autoPlan(typed({{us, "hello lf "}}), true), std::nullopt);
    // Without the look back nothing tells which layout "lf" belongs to.
    EXPECT_EQ(test::fixer().autoPlan(typed({{ru, "мир "}, {us, "lf "}}), false), std::nullopt);
}

TEST(LayoutFixer, NoPlanWhenNothingChanges)
{
    auto fixer = test::fixer();
    // Digits come out the same in both layouts, and a plan that replaces text with itself is not
    // returned, even on request.
    EXPECT_EQ(fixer.manualPlan(typed({{us, "123 "}}), ManualScope::lastWord, std::nullopt), std::nullopt);
}

TEST(LayoutFixer, ManualLastWordLeavesTrailingSpaceOutside)
{
    auto plan = test::fixer().manualPlan(typed({{us, "hello ghbdtn "}}), ManualScope::lastWord, std::nullopt);
    ASSERT_TRUE(plan);
    // "hello " fills keys 0 to 5, so the last word starts at 6. It ends before the space at 12.
    EXPECT_EQ(plan->range, (KeyRange{6, 12}));
    EXPECT_EQ(plan->replacementText(), "привет");
}

TEST(LayoutFixer, ManualTargets)
{
    auto fixer = test::fixer({B::us(), B::russian(), B::ukrainian()});
    // An explicit target wins over the pair, which is still U.S. and Russian here.
    auto explicitTarget = fixer.manualPlan(typed({{us, "s "}}), ManualScope::lastWord, B::ukrainian());
    ASSERT_TRUE(explicitTarget);
    EXPECT_EQ(explicitTarget->replacementText(), "і");
    EXPECT_EQ(explicitTarget->target, B::ukrainian());

    // A last word of no single layout converts into the last layout of the pair.
    auto mixed = typed({{us, "g"}, {ru, "р"}, {us, " "}});
    auto plan = fixer.manualPlan(mixed, ManualScope::lastWord, std::nullopt);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->target, B::russian());
    // "g" becomes "п", while "р" was typed in Russian already and stays.
    EXPECT_EQ(plan->replacementText(), "пр");
    EXPECT_EQ(fixer.manualPlan(TypedBuffer(10), ManualScope::lastWord, std::nullopt), std::nullopt);
}

TEST(LayoutFixer, SmartTailTakesTheRunOfWrongWordsBeforeTheLast)
{
    auto buffer = typed({{ru, "привет "}, {us, "vbh ghbdtn "}});
    auto plan = test::fixer().manualPlan(buffer, ManualScope::smartTail, std::nullopt);
    ASSERT_TRUE(plan);
    // The run goes back over "vbh" at 7 and stops at "привет", which was typed in the destination
    // layout.
    EXPECT_EQ(plan->range, (KeyRange{7, 17}));
    EXPECT_EQ(plan->replacementText(), "мир привет");

    // Never drops the last word, even when it reads fine.
    auto last = test::fixer().manualPlan(typed({{us, "hello"}}), ManualScope::smartTail, std::nullopt);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->replacementText(), "руддщ");
    // Stops at an earlier word that does not read better in the destination.
    auto stop = test::fixer().manualPlan(typed({{us, "hello ghbdtn"}}), ManualScope::smartTail, std::nullopt);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->range, (KeyRange{6, 12}));
}

TEST(LayoutFixer, AllRecentLeavesWordsInTheDestinationInPlace)
{
    auto buffer = typed({{us, "ghbdtn "}, {ru, "мир "}, {us, "vbh"}});
    auto plan = test::fixer().manualPlan(buffer, ManualScope::allRecent, std::nullopt);
    ASSERT_TRUE(plan);
    // The range spans all 14 keys, including "мир" in the middle, whose replacement is the same
    // text.
    EXPECT_EQ(plan->range, (KeyRange{0, buffer.keys.size()}));
    EXPECT_EQ(plan->replacementText(), "привет мир мир");
}

TEST(LayoutFixer, PartnerAndNext)
{
    auto fixer = test::fixer({B::us(), B::russian(), B::ukrainian()});
    EXPECT_EQ(fixer.partner(std::nullopt), B::russian());
    EXPECT_EQ(fixer.partner(B::us()), B::russian());
    EXPECT_EQ(fixer.partner(B::russian()), B::us());
    EXPECT_EQ(fixer.partner(B::ukrainian()), B::us()); // first of the pair in another script
    // A layout outside the pair still gets a partner, by script rather than by membership.
    EXPECT_EQ(fixer.partner(B::usInternationalPC()), B::russian());
    // The order is that of the enabled layouts and wraps from the last to the first.
    EXPECT_EQ(fixer.next(B::ukrainian()), B::us());
    EXPECT_EQ(fixer.next(B::us()), B::russian());
    auto single = test::fixer({B::us()});
    // With a single enabled layout there is nothing to step to, so the answer comes from the pair,
    // though Russian is not enabled.
    EXPECT_EQ(single.next(B::us()), B::russian());
    EXPECT_EQ(test::fixer({}, std::vector<KeyLayout>{}).partner(std::nullopt), std::nullopt);
    EXPECT_EQ(fixer.layout(std::nullopt), std::nullopt);
    EXPECT_EQ(fixer.layout(B::ukrainian().id()), B::ukrainian());
}

TEST(LayoutFixer, ConvertKeysKeepsWhitespaceKeysInPlace)
{
    auto buffer = typed({{us, "ghbdtn  vbh"}});
    auto keys = test::fixer().convertKeys(buffer.keys, B::russian());
    // One key in gives one key out, so indexes into the source keys stay valid for the result.
    ASSERT_EQ(keys.size(), buffer.keys.size());
    EXPECT_EQ(keys[6], buffer.keys[6]);
    EXPECT_EQ(keys[7], buffer.keys[7]);
    std::string text;
    for (const auto& k : keys)
        text += k.text;
    EXPECT_EQ(text, "привет  мир");
    EXPECT_EQ(keys[0].layoutID, B::russian().id());
}
