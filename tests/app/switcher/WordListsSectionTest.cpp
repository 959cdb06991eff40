/*
 * Tests the editing of the word lists in the layout rules, first through the pure functions that
 * compute a new list, then through the section's widgets. The section works on rules held by the
 * test: an edit goes out through the binding as a whole LayoutRules value, and the test then
 * checks the stored lists, the number of writes and the chips shown.
 */
#include "app/switcher/WordListsSection.h"

#include "app/switcher/WordListEditor.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/RemovableChip.h"

#include "tests/support/WidgetsOfType.h"
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using lexora::LayoutRules;
using lexora::WordListEditor;

// The rules as the switcher module would hold them, counting whole assignments.
struct RulesHolder {
    LayoutRules rules;
    int writes = 0;
    // Both closures capture this, so the holder must outlive whatever uses the binding. The getter
    // hands out a copy, so a change reaches the rules only through the setter, which counts it.
    lexora::Binding<LayoutRules> binding()
    {
        return {[this] { return rules; },
            [this](LayoutRules value) {
                rules = std::move(value);
                ++writes;
            }};
    }
};

QStringList chipTexts(const WordListEditor& editor)
{
    QStringList out;
    for (auto* chip : test::widgetsOf<orvane::RemovableChip>(editor.chips(), Qt::FindDirectChildrenOnly))
        out << chip->textLabel()->text();
    return out;
}

} // namespace

TEST(WordListsSectionTest, AddingTakesTheTrimmedWordOnce)
{
    struct Case {
        std::vector<std::string> words;
        std::string draft;
        // No value means there is nothing to write: the draft is blank once trimmed, or already
        // listed. Case counts, so "Kek" is added beside "kek".
        std::optional<std::vector<std::string>> expected;
    };
    const std::vector<Case> cases = {
        {{}, "  kek \t", std::vector<std::string>{"kek"}},
        {{"kek"}, "   ", std::nullopt},
        {{"kek"}, "kek", std::nullopt},
        {{"kek"}, "Kek", std::vector<std::string>{"kek", "Kek"}},
        {{"a"}, "\nок\n", std::vector<std::string>{"a", "ок"}},
    };
    for (const auto& [words, draft, expected] : cases)
        EXPECT_EQ(WordListEditor::adding(words, draft), expected) << draft;
    // Both copies of "ok" go, not just the first.
    EXPECT_EQ(WordListEditor::removing({"ok", "kek", "ok"}, "ok"), std::vector<std::string>{"kek"});
}

TEST(WordListsSectionTest, EditorsWriteTheirOwnListThroughTheBinding)
{
    RulesHolder holder;
    holder.rules.learnedWords = {"ыфв", "йцу"};
    lexora::WordListsSection section(holder.binding());
    // Qt reports a child as visible only when its ancestors are shown, so the label checks below
    // need this.
    section.show();
    WordListEditor* never = section.editor(0);
    WordListEditor* learned = section.editor(2);

    EXPECT_EQ(learned->draftField(), nullptr);
    EXPECT_EQ(learned->addButton(), nullptr);
    EXPECT_TRUE(never->emptyLabel()->isVisible());
    EXPECT_EQ(never->emptyLabel()->text(), "пусто");

    EXPECT_FALSE(never->addButton()->isEnabled());
    QTest::keyClicks(never->draftField(), "   ");
    EXPECT_FALSE(never->addButton()->isEnabled());
    // Return does not go through the disabled button, so a blank draft must be refused here too.
    QTest::keyClick(never->draftField(), Qt::Key_Return);
    EXPECT_EQ(holder.writes, 0);

    never->draftField()->setText(" kek ");
    QTest::keyClick(never->draftField(), Qt::Key_Return);
    EXPECT_EQ(holder.rules.neverWords, std::vector<std::string>{"kek"});
    EXPECT_EQ(never->draftField()->text(), "");
    EXPECT_EQ(chipTexts(*never), QStringList{"kek"});
    EXPECT_FALSE(never->emptyLabel()->isVisible());

    // A refused draft stays in the field, unlike the accepted one above, which was cleared.
    never->draftField()->setText("kek");
    QTest::mouseClick(never->addButton(), Qt::LeftButton);
    EXPECT_EQ(holder.writes, 1) << "a listed word changes nothing";
    EXPECT_EQ(never->draftField()->text(), "kek");

    auto learnedChips = test::widgetsOf<orvane::RemovableChip>(learned->chips());
    // Stops the test here on a wrong count, as front() on an empty list is undefined.
    ASSERT_EQ(learnedChips.size(), 2);
    QTest::mouseClick(learnedChips.front()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(holder.rules.learnedWords, std::vector<std::string>{"йцу"});
    // The whole rules were written again, so the "kek" added through the other editor must survive
    // this removal.
    EXPECT_EQ(holder.rules.neverWords, std::vector<std::string>{"kek"});
    EXPECT_EQ(holder.rules.apps, LayoutRules::defaultApps());
    EXPECT_EQ(chipTexts(*learned), QStringList{"йцу"});
}
