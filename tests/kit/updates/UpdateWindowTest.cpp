/*
 * Shows update offers in the real Qt window and works it through its named buttons and its close
 * action. The callback given to offer records the decisions, which shows that an offer is answered
 * exactly once. The second test replaces an open offer with a message and expects the offer to be
 * answered by that.
 */
#include "kit/updates/UpdateWindow.h"

#include "kit/system/AppWindows.h"
#include "tests/support/MainLoopFixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

orvane::UpdateItem item()
{
    orvane::UpdateItem item;
    item.version = "0.2.0";
    item.notes = "Новое";
    return item;
}

using UpdateWindowTest = test::MainLoopTest;

TEST_F(UpdateWindowTest, OfferDecidesOnceByButtonOrClose)
{
    struct Case {
        const char* action; // "install", "later" or "close"
        std::vector<bool> decisions;
    };
    const Case cases[] = {{"install", {true}}, {"later", {false}}, {"close", {false}}};
    for (const auto& c : cases) {
        orvane::UpdateWindow presenter;
        std::vector<bool> decisions;
        presenter.offer(item(), true, [&](bool install) { decisions.push_back(install); });
        // The pointer is kept and used after the window closes, so closing must hide the window
        // and not delete it at once.
        QWidget* window = presenter.window();
        ASSERT_TRUE(window && window->isVisible());
        if (std::string(c.action) == "close")
            window->close();
        else
            window->findChild<QPushButton*>(c.action)->click();
        // By now the offer is answered in every row. Closing again must not add a second decision.
        window->close();
        EXPECT_EQ(decisions, c.decisions) << c.action;
        EXPECT_FALSE(window->isVisible());
        // A closed offer must not keep the application counted as in use.
        EXPECT_TRUE(orvane::AppWindows::isIdle());
    }
}

TEST_F(UpdateWindowTest, HandOverOfferSaysSoAndOutcomeReplacesIt)
{
    orvane::UpdateWindow presenter;
    bool decided = false;
    // False means the program cannot replace itself, so the install button has to promise only the
    // release page.
    presenter.offer(item(), false, [&](bool) { decided = true; });
    EXPECT_EQ(presenter.window()->findChild<QPushButton*>("install")->text(), "Открыть страницу версии");
    presenter.tell("Установлена последняя версия Lexora.");
    EXPECT_TRUE(decided) << "replacing the offer closes it as later";
    EXPECT_EQ(
        presenter.window()->findChild<QLabel*>("outcome")->text(), "Установлена последняя версия Lexora.");
}

} // namespace
