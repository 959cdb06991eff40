/*
 * Tests the settings window as a whole: sidebar warnings, search results and the switching of
 * sections. The view is built over an application model with an in-memory database and simulated
 * permissions, and a navigation object shared with the test carries the current section and the
 * query. Most tests replace the real pages with labels that show the section's name, so they can
 * count the pages made and pretend that an editor is open. The last one uses the real actions page
 * to check that a draft survives.
 */
#include "app/settings/SettingsView.h"

#include "app/runtime/AppModel.h"
#include "app/settings/ActionsPage.h"
#include "app/settings/SidebarWarnings.h"
#include "base/Json.h"
#include "kit/settings_ui/SettingsSearchResults.h"
#include "kit/settings_ui/SettingsShell.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "tests/support/MainLoopFixture.h"
#include "tests/support/SilentProvider.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using lexora::SettingsSection;
using lexora::SettingsView;
using platform::Privacy;
using platform::PrivacyState;

class SettingsViewTest : public test::MainLoopTest {
protected:
    SettingsViewTest()
    {
        // Both permissions start as granted and the access is installed before the model is made,
        // so a new view has nothing to warn about.
        access.states = {{Privacy::accessibility, PrivacyState::granted},
            {Privacy::inputMonitoring, PrivacyState::granted}};
        platform::installPrivacyAccess(&access);
        app = std::make_unique<lexora::AppModel>(
            std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt),
            std::make_shared<test::SilentProvider>());
    }
    ~SettingsViewTest() override
    {
        // The model goes first, while the privacy access it works with is still installed.
        app.reset();
        platform::installPrivacyAccess(nullptr);
    }

    // Pages that only say which section they are; the actions page may have an editor open.
    SettingsView::PageMaker fakePages()
    {
        // The maker reads and changes the fixture through `this`, so a view that uses it must not
        // outlive the fixture.
        return [this](SettingsSection section) {
            auto* page = new QLabel(QString::fromStdString(lexora::rawValue(section)));
            ++pagesMade;
            // Only the actions page gets a function that reports an open editor. It reads
            // editorOpen when it is called, so a test can change the flag after the page was made.
            if (section == SettingsSection::actions)
                return SettingsView::Page{page, [this] { return editorOpen; }, {}};
            return SettingsView::Page{page, {}, {}};
        };
    }

    static QString texts(QWidget* warning)
    {
        QStringList out;
        for (auto* button : warning->findChildren<QAbstractButton*>("warningText"))
            out << button->text();
        return out.join("|");
    }

    // Gives an empty string when the page shown is not one of the labels from fakePages().
    static QString shownPage(SettingsView& view)
    {
        auto* label = qobject_cast<QLabel*>(view.shell().page());
        return label ? label->text() : QString();
    }

    lexora::AIAction action(std::string title)
    {
        lexora::AIAction made;
        made.id = base::newUUID();
        made.title = std::move(title);
        // The number of stored actions serves as the next position: 0 in an empty store, 1 after
        // the first save.
        made.sortOrder = int64_t(app->actions.all->size());
        return made;
    }

    platform::sim::SimPrivacyAccess access;
    std::unique_ptr<lexora::AppModel> app;
    orvane::SettingsNavigation<SettingsSection> navigation{SettingsSection::general};
    bool editorOpen = false;
    int pagesMade = 0;
};

} // namespace

TEST_F(SettingsViewTest, WarningsFollowTheStorageErrorAndThePermissions)
{
    SettingsView view(*app, navigation, {}, fakePages());
    view.show();
    auto& warnings = view.warnings();
    EXPECT_TRUE(warnings.warnings().empty()) << "nothing to warn about";

    app->storage->error().set("Не удалось сохранить действие: диск полон");
    access.states[Privacy::inputMonitoring] = PrivacyState::denied;
    // The simulated state was changed behind the model's back; refresh() makes the monitor look at
    // it again.
    app->permissions.refresh();
    auto shown = warnings.warnings();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(texts(shown[0]), "Не удалось сохранить действие: диск полон");
    EXPECT_EQ(texts(shown[1]), "Не хватает разрешений");
    EXPECT_FALSE(shown[0]->findChild<QAbstractButton*>("warningText")->isEnabled())
        << "the storage error's text does nothing";
    // This warning cannot be dismissed; it goes away when the permission is granted, as the end of
    // the test shows.
    EXPECT_EQ(shown[1]->findChild<QToolButton*>("dismissWarning"), nullptr);

    // The whole permissions row leads to the permissions section.
    navigation.setQuery("клавиша");
    QTest::mouseClick(shown[1]->findChild<QAbstractButton*>("warningText"), Qt::LeftButton);
    EXPECT_EQ(navigation.current(), SettingsSection::permissions);
    EXPECT_EQ(navigation.query(), "");

    auto* dismiss = shown[0]->findChild<QToolButton*>("dismissWarning");
    ASSERT_TRUE(dismiss);
    EXPECT_EQ(dismiss->toolTip(), "Скрыть");
    QTest::mouseClick(dismiss, Qt::LeftButton);
    // Dismissing clears the error in the storage itself, not just the row that shows it.
    EXPECT_EQ(app->storage->error().get(), std::nullopt);
    ASSERT_EQ(warnings.warnings().size(), 1u);

    access.states[Privacy::inputMonitoring] = PrivacyState::granted;
    app->permissions.refresh();
    EXPECT_TRUE(warnings.warnings().empty());
}

TEST_F(SettingsViewTest, ResultsOnScreenFollowTheStores)
{
    SettingsView view(*app, navigation, {}, fakePages());
    view.resize(900, 600);
    view.show();
    navigation.setQuery("Уникальное");
    // Fetched once and used again after the save, so the same results widget has to update in
    // place.
    auto* results = view.shell().results();
    EXPECT_EQ(results->groupCount(), 0);

    ASSERT_TRUE(app->actions.save(action("Уникальное действие")));
    EXPECT_EQ(results->groupCount(), 1) << "an action added while the query is shown is found at once";
}

TEST_F(SettingsViewTest, OutsideNavigationKeepsAnOpenEditor)
{
    SettingsView view(*app, navigation, {}, fakePages());
    view.show();
    EXPECT_TRUE(view.showSection(SettingsSection::actions));
    EXPECT_EQ(shownPage(view), "actions");
    QWidget* editorPage = view.shell().page();
    // With this count the test also notices a page that was made and thrown away during the
    // refused request.
    int made = pagesMade;

    editorOpen = true;
    navigation.setQuery("модель");
    // The open editor makes showSection() return false, and the section, query and page must all
    // stay as they were.
    EXPECT_FALSE(view.showSection(SettingsSection::general));
    EXPECT_EQ(navigation.current(), SettingsSection::actions);
    EXPECT_EQ(navigation.query(), "модель") << "nothing of the window changes";
    EXPECT_EQ(view.shell().page(), editorPage);
    EXPECT_EQ(pagesMade, made);

    editorOpen = false;
    EXPECT_TRUE(view.showSection(SettingsSection::general));
    EXPECT_EQ(navigation.current(), SettingsSection::general);
    EXPECT_EQ(shownPage(view), "general");
    // A request that names no section succeeds and stays on the current one.
    EXPECT_TRUE(view.showSection(std::nullopt));
    EXPECT_EQ(navigation.current(), SettingsSection::general);
}

TEST_F(SettingsViewTest, AnEditedDraftSurvivesATrayRequestForAnotherSection)
{
    lexora::AIAction stored = action("Перевести");
    ASSERT_TRUE(app->actions.save(stored));
    // Without a page maker the view builds its real pages, which this test needs for the
    // ActionsPage and its session.
    SettingsView view(*app, navigation, {});
    view.show();
    ASSERT_TRUE(view.showSection(SettingsSection::actions));
    auto* page = qobject_cast<lexora::ActionsPage*>(view.shell().page());
    ASSERT_TRUE(page);
    page->open(stored.id);
    // Works on a copy and sets it as a whole, so the session sees a changed draft.
    auto edited = *page->session().draft.get();
    edited.title = "Перевести на английский";
    page->session().draft.set(edited);
    ASSERT_TRUE(page->session().isDirty());

    EXPECT_FALSE(view.showSection(SettingsSection::switcher));
    EXPECT_EQ(navigation.current(), SettingsSection::actions);
    // The same page object must still be there, since a rebuilt page would have lost the draft.
    EXPECT_EQ(view.shell().page(), page);
    EXPECT_EQ(page->session().draft.get()->title, "Перевести на английский");
}
