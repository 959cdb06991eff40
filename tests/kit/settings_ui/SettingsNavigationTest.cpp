/*
 * Drives a SettingsNavigation over plain chars, so a section is one letter and a history can be
 * compared as a short vector. Each test builds its own navigation, moves it or writes its query
 * and selection, then reads back the current section, the query and the two histories. Where
 * notifications matter, an Observed is attached after the setup steps, so its counter covers just
 * the calls under test.
 */
#include "kit/settings_ui/SettingsNavigation.h"

#include <gtest/gtest.h>

using orvane::SettingsNavigation;

namespace {

// The callback captures this, so an Observed must stay where it was built. count is declared
// before subscription, which makes it zero before subscribe runs and keeps it alive until
// subscription is destroyed.
struct Observed {
    explicit Observed(SettingsNavigation<char>& navigation)
        : subscription(navigation.subscribe([this] { ++count; }))
    {
    }
    int count = 0;
    base::Subscription subscription;
};

using Stack = std::vector<char>;

} // namespace

TEST(SettingsNavigation, HistoryFollowsGoBackAndForward)
{
    SettingsNavigation<char> navigation('B');
    navigation.go('A');
    EXPECT_EQ(navigation.current(), 'A');
    EXPECT_EQ(navigation.backHistory(), Stack{'B'});
    EXPECT_TRUE(navigation.forwardHistory().empty());

    navigation.goBack();
    EXPECT_EQ(navigation.current(), 'B');
    EXPECT_TRUE(navigation.backHistory().empty());
    EXPECT_EQ(navigation.forwardHistory(), Stack{'A'});
    EXPECT_TRUE(navigation.canGoForward());
    EXPECT_FALSE(navigation.canGoBack());

    // A fresh move after a step back starts a new branch: 'A' is dropped from the forward history,
    // and only 'B' stays behind 'C'.
    navigation.go('C');
    EXPECT_EQ(navigation.current(), 'C');
    EXPECT_EQ(navigation.backHistory(), Stack{'B'});
    EXPECT_TRUE(navigation.forwardHistory().empty());

    navigation.goBack();
    navigation.goForward();
    EXPECT_EQ(navigation.current(), 'C');
    EXPECT_EQ(navigation.backHistory(), Stack{'B'});
}

TEST(SettingsNavigation, RepeatsStayInTheHistory)
{
    SettingsNavigation<char> navigation('A');
    navigation.go('B');
    navigation.go('A');
    EXPECT_EQ(navigation.current(), 'A');
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(navigation.backHistory(), (Stack{'A', 'B'}));
}

TEST(SettingsNavigation, GoingToTheCurrentSectionEndsASearchOnly)
{
    SettingsNavigation<char> navigation('A');
    navigation.go('B');
    Observed observed(navigation);

    navigation.go('B');
    EXPECT_EQ(observed.count, 0) << "browsing: nothing changes, nobody is told";

    // Two notifications follow: one for the new query, one for the go that clears it. The section
    // was already 'B', so the back history stays at 'A' alone.
    navigation.setQuery("звук");
    navigation.go('B');
    EXPECT_EQ(navigation.query(), "");
    EXPECT_EQ(navigation.backHistory(), Stack{'A'});
    EXPECT_TRUE(navigation.forwardHistory().empty());
    EXPECT_EQ(observed.count, 2);
}

TEST(SettingsNavigation, StepsAtTheEndsOfTheHistoryKeepTheSearch)
{
    SettingsNavigation<char> navigation('A');
    navigation.setQuery("x");
    Observed observed(navigation);
    navigation.goBack();
    navigation.goForward();
    EXPECT_EQ(navigation.query(), "x");
    EXPECT_EQ(navigation.current(), 'A');
    EXPECT_EQ(observed.count, 0);

    navigation.go('B');
    navigation.setQuery("y");
    navigation.goBack();
    EXPECT_EQ(navigation.query(), "") << "a step that moves ends the search";
    EXPECT_EQ(navigation.current(), 'A');
}

TEST(SettingsNavigation, SelectionIsEmptyWhileAnyQueryStands)
{
    struct Case {
        std::string query;
        std::optional<char> selection;
    };
    // Blank text counts as a query here, although the search outcome treats it as browsing. The
    // selection therefore goes empty for a single space or tab too.
    const Case cases[] = {{"", 'A'}, {"a", std::nullopt}, {"   ", std::nullopt}, {"\t", std::nullopt}};
    for (const Case& c : cases) {
        SettingsNavigation<char> navigation('A');
        navigation.setQuery(c.query);
        EXPECT_EQ(navigation.selection(), c.selection) << "[" << c.query << "]";
    }
}

TEST(SettingsNavigation, WritingTheSelectionGoesThere)
{
    SettingsNavigation<char> navigation('A');
    Observed observed(navigation);
    navigation.setSelection(std::nullopt);
    EXPECT_EQ(observed.count, 0);
    EXPECT_EQ(navigation.current(), 'A');

    navigation.setSelection('B');
    EXPECT_EQ(navigation.current(), 'B');
    EXPECT_EQ(navigation.backHistory(), Stack{'A'});
    EXPECT_EQ(observed.count, 1);
}

TEST(SettingsNavigation, StoringTheSameValueTellsNobody)
{
    SettingsNavigation<char> navigation('A');
    Observed observed(navigation);
    navigation.setCurrent('A');
    navigation.setQuery("");
    EXPECT_EQ(observed.count, 0);
    // The first "a" notifies, its repeat does not, and moving from 'A' to 'C' makes the count 2.
    navigation.setQuery("a");
    navigation.setQuery("a");
    navigation.setCurrent('C');
    EXPECT_EQ(observed.count, 2);
}
