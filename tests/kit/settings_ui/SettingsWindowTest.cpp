/*
 * Checks where a settings window opens, how its frame is remembered under a name, and that closing
 * only hides it. The windows are made through one helper with a fixed size of 900 by 620 and a
 * minimum of 760 by 480. Frames pass through in-memory user defaults, so one window can store a
 * frame and the next one read it.
 */
#include "kit/settings_ui/SettingsWindow.h"

#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QGuiApplication>
#include <QScreen>

using orvane::SettingsWindow;

namespace {

// Each test starts with empty defaults. Windows are locals of the test body, so they are gone
// before the destructor uninstalls the defaults.
class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest() { platform::installUserDefaults(&defaults); }
    ~SettingsWindowTest() override { platform::installUserDefaults(nullptr); }

    static std::unique_ptr<SettingsWindow> make(std::optional<std::string> name)
    {
        return SettingsWindow::make(new QWidget, QStringLiteral("Настройки Lexora"), QSize(900, 620),
            QSize(760, 480), std::move(name));
    }
    // For 900 by 620 the top left corner is 450 left of and 310 above the centre of the available
    // area, which leaves out system bars.
    static QPoint centred(QSize size)
    {
        QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return area.center() - QPoint(size.width() / 2, size.height() / 2);
    }

    platform::sim::MemoryUserDefaults defaults;
};

} // namespace

TEST_F(SettingsWindowTest, FirstOpeningIsCentredAtTheGivenSize)
{
    for (std::optional<std::string> name :
        {std::optional<std::string>("Settings"), std::optional<std::string>()}) {
        auto window = make(name);
        EXPECT_EQ(window->size(), QSize(900, 620));
        EXPECT_EQ(window->pos(), centred(window->size()));
        EXPECT_EQ(window->minimumSize(), QSize(760, 480));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Настройки Lexora"));
    }
}

TEST_F(SettingsWindowTest, FrameIsRestoredUnderItsName)
{
    QRect left;
    {
        auto window = make("Settings");
        window->show();
        window->move(40, 30);
        window->resize(1000, 700);
        left = window->geometry();
        // No explicit save is made: showing, moving, resizing and hiding must be enough for the
        // frame to be stored before the window is destroyed.
        window->hide();
    }
    auto again = make("Settings");
    EXPECT_EQ(again->geometry(), left);
    EXPECT_EQ(again->size(), QSize(1000, 700));

    auto unnamed = make(std::nullopt);
    EXPECT_EQ(unnamed->pos(), centred(unnamed->size())) << "without a name the window is always centred";
    auto other = make("Other");
    EXPECT_EQ(other->pos(), centred(other->size()));
}

TEST_F(SettingsWindowTest, DamagedOrUnreachableFramesAreNotRestored)
{
    // In order: a frame far off every screen, too few numbers, a string instead of an array, and a
    // valid place with too small a size.
    const base::Json cases[] = {
        base::Json::array({-20000, -20000, 900, 620}), base::Json::array({10, 10}), base::Json("900x620"),
        base::Json::array({10, 10, 100, 100}), // below the minimum: grown to it
    };
    for (const base::Json& stored : cases) {
        // The key is a fixed prefix followed by the window's name, so it must match the name
        // passed to make.
        defaults.setValue("orvanekit.windowFrame.Settings", stored);
        auto window = make("Settings");
        EXPECT_GE(window->width(), 760) << stored.dump();
        EXPECT_GE(window->height(), 480) << stored.dump();
        // The size is tested first, so stored[0] is read only from a four-number array. The
        // undersized frame is checked for its size alone.
        if (stored.size() != 4 || stored[0].get<int>() < 0) {
            EXPECT_EQ(window->pos(), centred(window->size())) << stored.dump();
        }
    }
}

TEST_F(SettingsWindowTest, ClosingKeepsTheWindow)
{
    auto window = make("Settings");
    // The pointer is kept to show that closing and reopening leaves the same content widget in
    // place.
    auto* content = window->findChild<QWidget*>();
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    window->show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<QWidget*>(), content);
}
