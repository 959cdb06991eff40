/*
 * Checks how an observable value reports changes: set returns whether the value differed, and
 * callbacks run during set for as long as their subscription object lives. Subscription and
 * observable may go away in either order.
 */
#include "base/Observable.h"

#include <gtest/gtest.h>

TEST(Observable, TellsSubscribersOnlyOfRealChanges)
{
    base::Observable<std::string> name("a");
    std::vector<std::string> seen;
    auto subscription = name.subscribe([&](const std::string& value) { seen.push_back(value); });

    EXPECT_FALSE(name.set("a"));
    EXPECT_TRUE(name.set("b"));
    EXPECT_EQ(seen, std::vector<std::string>{"b"});
}

TEST(Observable, DroppedSubscriptionIsNotTold)
{
    base::Observable<int> value(0);
    int calls = 0;
    auto subscription = value.subscribe([&](int) { ++calls; });
    subscription.reset();
    value.set(1);
    EXPECT_EQ(calls, 0);
}

TEST(Observable, SubscriberMayUnsubscribeAnotherWhileBeingTold)
{
    base::Observable<int> value(0);
    base::Subscription second;
    int secondCalls = 0;
    // The first callback drops the second subscription while set(1) is still telling subscribers,
    // so the second must be skipped although it was registered when the round began.
    auto first = value.subscribe([&](int) { second.reset(); });
    second = value.subscribe([&](int) { ++secondCalls; });
    value.set(1);
    EXPECT_EQ(secondCalls, 0);
}

TEST(Observable, SubscriptionMayOutliveObservable)
{
    base::Subscription subscription;
    {
        base::Observable<int> value(0);
        subscription = value.subscribe([](int) {});
    }
    subscription.reset(); // must not touch the gone observable
}
