#include "app/TrayMenu.h"
#include "app/runtime/AppModel.h"
#include "app/settings/PreferencePages.h"
#include "app/settings/SettingsSearch.h"
#include "app/settings/SettingsView.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherMenuItems.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherSettingsView.h"
#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/SettingsPage.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsSearchOutcome.h"
#include "kit/settings_ui/SettingsSearchResults.h"
#include "kit/settings_ui/SettingsShell.h"
#include "kit/settings_ui/SettingsSidebar.h"
#include "kit/settings_ui/SettingsWindow.h"
#include "kit/updates/Updates.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWindow>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/app_x11/SettingsServices.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/RecordingWindowOpener.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"

#include <cstdlib>

namespace {

using lexora::SettingsSection;

// The X key code of Return in the server's default keymap.
constexpr unsigned kReturn = 36;

// Everything a screen reader can read of `root` and what it holds, one text a line.
void collectTexts(QAccessibleInterface* node, QStringList& texts, int depth = 0)
{
    if (!node || depth > 64 || node->state().invisible)
        return;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
        if (QString text = node->text(kind); !text.isEmpty())
            texts << text;
    for (int i = 0; i < node->childCount(); ++i)
        collectTexts(node->child(i), texts, depth + 1);
}

QStringList textsOf(QObject* root)
{
    QStringList texts;
    collectTexts(QAccessible::queryAccessibleInterface(root), texts);
    return texts;
}

// An input source id of the other platform, or one of its reverse-domain shape.
const QRegularExpression kIdentifier(QStringLiteral("\\b(com|org|net)\\.[a-z0-9-]+\\.[A-Za-z0-9._()-]+"));

// The real settings window of the program, with every page, on the private display with the
// keymap us,ru; the switcher is on.
class SettingsWindowX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string& name = test::x11TestEnvironment().displayName();
        LEXORA_REQUIRE(!name.empty() && test::windowManagerRunning(), "no X server with a window manager");
        display = XOpenDisplay(name.c_str());
        ASSERT_TRUE(display);
        ASSERT_EQ(std::system(("setxkbmap -display " + name + " -layout us,ru").c_str()), 0);
        // The program speaks Russian whatever the locale.
        orvane::DiagnosticsTexts::setApplicationLanguages({"ru"});
        services.emplace(name);
        ASSERT_TRUE(services->sources);
        services->sources->start();
        services->switcher->setEnabled(true);

        view = lexora::PreferencePages{*services->app, windows, services->hotkeys(), *services->updates,
            services->switcher.get(), services->sources.get()}
                   .settingsView(navigation);
        window = orvane::SettingsWindow::make(view, "Настройки Lexora", {900, 620}, {760, 480});
        window->show();
        ASSERT_TRUE(test::spinUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    }
    void TearDown() override
    {
        window.reset();
        services.reset();
        orvane::DiagnosticsTexts::setApplicationLanguages({});
        if (display)
            XCloseDisplay(display);
    }

    QWidget* page() const { return view->shell().page(); }
    // The scrolling page shown: the page itself, or the one inside a list page.
    orvane::SettingsPage* settingsPage() const
    {
        if (!page())
            return nullptr;
        if (auto* own = dynamic_cast<orvane::SettingsPage*>(page()))
            return own;
        for (QWidget* widget : page()->findChildren<QWidget*>())
            if (auto* inner = dynamic_cast<orvane::SettingsPage*>(widget))
                return inner;
        return nullptr;
    }
    // The page's texts with the titles of every menu its pickers open.
    QStringList pageTexts() const
    {
        QStringList texts = textsOf(window.get());
        for (QWidget* widget : page()->findChildren<QWidget*>()) {
            auto* picker = dynamic_cast<orvane::MenuPicker*>(widget);
            if (!picker || !picker->isVisibleTo(window.get()))
                continue;
            QMenu* menu = picker->buildMenu();
            texts << textsOf(menu);
            delete menu;
        }
        return texts;
    }

    Display* display = nullptr;
    test::RecordingWindowOpener windows;
    std::optional<test::SettingsServices> services;
    orvane::SettingsNavigation<SettingsSection> navigation{SettingsSection::general};
    std::unique_ptr<orvane::SettingsWindow> window;
    lexora::SettingsView* view = nullptr;
};

} // namespace

// The layouts are named as the user knows them, in Russian; no page, tab, menu or tray row shows
// the other platform's identifiers that the settings store.
TEST_F(SettingsWindowX11, NoTextOnScreenIsAnIdentifierOfTheOtherPlatform)
{
    using Tab = lexora::SwitcherSettingsView::Tab;
    QStringList seen;
    auto check = [&](const std::string& where) {
        for (const QString& text : pageTexts()) {
            seen << text;
            EXPECT_FALSE(text.contains(kIdentifier)) << where << ": " << text.toStdString();
        }
    };
    for (SettingsSection section : lexora::kAllSettingsSections) {
        navigation.go(section);
        test::catchUpWithXServer();
        if (auto* switcherPage = dynamic_cast<lexora::SwitcherSettingsView*>(page())) {
            for (Tab tab : {Tab::main, Tab::auto_, Tab::apps, Tab::words}) {
                switcherPage->setTab(tab);
                test::catchUpWithXServer();
                check(lexora::rawValue(section) + " tab " + std::to_string(int(tab)));
            }
        } else {
            check(lexora::rawValue(section));
        }
    }
    EXPECT_TRUE(seen.contains("Английская (США), Русская")) << "the enabled layouts by their names";
    EXPECT_TRUE(seen.contains("Автоматически (Английская (США))"));

    // The tray menu with the switcher's rows and a correction made.
    services->switcher->recordCorrection("ghbdtn ", "привет ");
    lexora::TrayMenu tray(*services->app, windows, *services->updates, {});
    lexora::SwitcherMenuItems items(*services->switcher);
    items.install(&tray.menu(), tray.switcherAnchor());
    tray.menu().popup({0, 0});
    ASSERT_TRUE(test::spinUntil([&] { return tray.menu().isVisible(); }));
    for (const QString& text : textsOf(&tray.menu()))
        EXPECT_FALSE(text.contains(kIdentifier)) << "tray: " << text.toStdString();
    tray.menu().hide();
}

// A found setting opens where it lives: its page, its tab, scrolled so that its row or card is
// in view, and marked. Return typed in the search field opens the first found entry so, as its
// «Показать» does.
TEST_F(SettingsWindowX11, EveryEntryOfTheSearchIndexOpensAtItsPlace)
{
    // A window as short as its content allows: the lower cards start below the view.
    window->resize(900, lexora::SettingsView::kMinimumHeight);
    const auto entries = lexora::SettingsSearch::items(*services->app);
    ASSERT_GT(entries.size(), 34u) << "the fixed entries and the stored actions and snippets";
    std::optional<test::XvfbKeyboard> keys;
    enum class Way { show, returnInTheField };
    for (Way way : {Way::show, Way::returnInTheField}) {
        if (way == Way::returnInTheField) {
            keys.emplace(display);
            ASSERT_TRUE(keys->isAvailable());
            window->activateWindow();
            ASSERT_TRUE(test::spinUntil([&] {
                Window focused = None;
                int revert = 0;
                XGetInputFocus(display, &focused, &revert);
                return focused == Window(window->winId()) && QApplication::activeWindow() == window.get();
            }, 30));
        }
        for (const auto& entry : entries) {
            // Return opens the first entry found for the title, which may be another one.
            auto opened = entry;
            if (way == Way::returnInTheField) {
                const auto outcome = orvane::SettingsSearchOutcome<SettingsSection>::evaluate(
                    lexora::settingsSectionBlocks(), entry.title,
                    [&] { return orvane::SettingsSearchIndex<SettingsSection>(entries); });
                for (const auto& group : outcome.groups)
                    if (!group.items.empty()) {
                        opened = outcome.found[group.items.front()];
                        break;
                    }
            }
            const std::string where = std::string(way == Way::show ? "«Показать» " : "Return ")
                + lexora::rawValue(entry.section) + " | " + entry.title + " -> " + opened.title;
            SCOPED_TRACE(where);
            // The page last shown is another one, on another tab and scrolled to its end.
            navigation.go(
                opened.section == SettingsSection::general ? SettingsSection::about : SettingsSection::general);
            navigation.go(opened.section);
            if (auto* switcherPage = dynamic_cast<lexora::SwitcherSettingsView*>(page()))
                switcherPage->setTab(lexora::SwitcherSettingsView::Tab::words);
            test::catchUpWithXServer();
            if (orvane::SettingsPage* shown = settingsPage())
                shown->verticalScrollBar()->setValue(shown->verticalScrollBar()->maximum());

            navigation.setQuery(entry.title);
            QAbstractButton* result = nullptr;
            ASSERT_TRUE(test::spinUntil([&] {
                for (QAbstractButton* button : view->shell().results()->resultButtons())
                    if (QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).toStdString()
                        == entry.title)
                        result = button;
                return result != nullptr;
            }));
            if (way == Way::show) {
                result->click();
            } else {
                QLineEdit* field = view->shell().sidebar()->searchField()->edit();
                field->setFocus(Qt::OtherFocusReason);
                ASSERT_TRUE(test::spinUntil([&] { return QApplication::focusWidget() == field; }));
                keys->key(kReturn, true);
                keys->key(kReturn, false);
                keys->sync();
                ASSERT_TRUE(test::spinUntil([&] { return navigation.query().empty(); })) << "Return did nothing";
            }

            ASSERT_EQ(navigation.current(), opened.section);
            orvane::SettingsPage* shown = nullptr;
            QWidget* place = nullptr;
            const bool marked = test::spinUntil([&] {
                shown = settingsPage();
                place = shown ? shown->revealed() : nullptr;
                return place && place->findChild<QWidget*>("searchMark");
            });
            EXPECT_TRUE(marked) << "nothing is marked";
            if (!marked)
                continue;
            EXPECT_TRUE(place->isVisibleTo(window.get())) << "the place is on a tab not shown";
            const QRect inView(place->mapTo(shown->viewport(), QPoint()), place->size());
            const int viewHeight = shown->viewport()->height();
            EXPECT_GE(inView.top(), 0) << "above the view";
            EXPECT_TRUE(inView.bottom() < viewHeight || inView.height() > viewHeight)
                << "below the view: " << inView.top() << ".." << inView.bottom() << " in " << viewHeight
                << ", scrolled " << shown->verticalScrollBar()->value() << " of "
                << shown->verticalScrollBar()->maximum();
        }
    }
}
