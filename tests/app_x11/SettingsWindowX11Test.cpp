#include "app/TrayMenu.h"
#include "app/runtime/AppModel.h"
#include "app/settings/PreferencePages.h"
#include "app/settings/SettingsSearch.h"
#include "app/settings/SettingsView.h"
#include "app/stores/Storage.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherMenuItems.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherSettingsView.h"
#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsPage.h"
#include "kit/settings_ui/SettingsSearchOutcome.h"
#include "kit/settings_ui/SettingsSearchResults.h"
#include "kit/settings_ui/SettingsShell.h"
#include "kit/settings_ui/SettingsSidebar.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SettingsWindow.h"
#include "kit/updates/Updates.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/app_x11/LongestLayouts.h"
#include "tests/app_x11/SettingsServices.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/RecordingWindowOpener.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbPointer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

namespace {

using lexora::SettingsSection;

// The X key codes of Return and Tab in the server's default keymap.
constexpr unsigned kReturn = 36;
constexpr unsigned kTab = 23;
// More Tab stops than any page has: a walk that goes on longer is lost.
constexpr int kMostTabStops = 400;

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
        const std::string layouts = keymap();
        ASSERT_FALSE(layouts.empty()) << "no layouts to set";
        ASSERT_EQ(std::system(("setxkbmap -display " + name + " " + layouts).c_str()), 0);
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
        ASSERT_TRUE(
            test::spinUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    }
    void TearDown() override
    {
        keys.reset();
        window.reset();
        services.reset();
        orvane::DiagnosticsTexts::setApplicationLanguages({});
        if (display)
            XCloseDisplay(display);
    }

    // The setxkbmap arguments of the display's layouts, set before the services read them.
    virtual std::string keymap() const { return "-layout us,ru"; }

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

    // Shows `section`, its page made and the page before it gone.
    void go(SettingsSection section)
    {
        navigation.go(section);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::catchUpWithXServer();
    }
    // Makes the window the one the keyboard types into.
    void activate()
    {
        keys.emplace(display);
        ASSERT_TRUE(keys->isAvailable());
        window->activateWindow();
        ASSERT_TRUE(test::spinUntil(
            [&] {
                Window focused = None;
                int revert = 0;
                XGetInputFocus(display, &focused, &revert);
                return focused == Window(window->winId()) && QApplication::activeWindow() == window.get();
            },
            30));
    }
    void resizeTo(QSize size)
    {
        window->resize(size);
        ASSERT_TRUE(test::spinUntil([&] { return window->size() == size; }))
            << "the window manager kept the size";
        test::catchUpWithXServer();
    }
    // Every control of `root` shown that Tab stops at.
    std::vector<QWidget*> tabStopsIn(QWidget* root) const
    {
        std::vector<QWidget*> stops;
        for (QWidget* widget : root->findChildren<QWidget*>())
            if (widget->isVisibleTo(window.get()) && widget->isEnabled()
                && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
                stops.push_back(widget);
        return stops;
    }
    // Walks the window's Tab stops with the real Tab key, from the search field until the focus
    // comes back to it, and calls `atStop` at each; false when Tab stopped moving the focus.
    bool walkTabStops(const std::function<void(QWidget*)>& atStop)
    {
        QWidget* start = view->shell().sidebar()->searchField()->edit();
        start->setFocus(Qt::TabFocusReason);
        if (!test::spinUntil([&] { return QApplication::focusWidget() == start; }))
            return false;
        for (int stop = 0; stop < kMostTabStops; ++stop) {
            QWidget* before = QApplication::focusWidget();
            QWidget* after = nullptr;
            auto moved = [&] {
                keys->key(kTab, true);
                keys->key(kTab, false);
                keys->sync();
                return test::spinUntil([&] {
                    after = QApplication::focusWidget();
                    return after && after != before;
                });
            };
            // A label takes a Tab for its link before it lets the focus go.
            if (!moved() && !(qobject_cast<QLabel*>(before) && moved()))
                return false;
            if (after == start)
                return true;
            atStop(after);
        }
        return false;
    }
    // Shows each section in turn, each tab of the switcher's page, and calls `atPage` with its name.
    void forEachPage(const std::function<void(const std::string&)>& atPage)
    {
        using Tab = lexora::SwitcherSettingsView::Tab;
        for (SettingsSection section : lexora::kAllSettingsSections) {
            go(section);
            if (auto* switcherPage = dynamic_cast<lexora::SwitcherSettingsView*>(page())) {
                for (Tab tab : {Tab::main, Tab::auto_, Tab::apps, Tab::words}) {
                    switcherPage->setTab(tab);
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    test::catchUpWithXServer();
                    atPage(lexora::rawValue(section) + " tab " + std::to_string(int(tab)));
                }
            } else {
                atPage(lexora::rawValue(section));
            }
        }
    }
    // Where `widget` lies in the page's viewport.
    QRect inViewport(QWidget* widget) const
    {
        QWidget* viewport = settingsPage()->viewport();
        return {widget->mapTo(viewport, QPoint()), widget->size()};
    }
    // "class «name» at x,y w×h" in the window, for a failure's message.
    std::string describe(QWidget* widget) const
    {
        QString name = widget->accessibleName();
        if (name.isEmpty())
            name = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        const QPoint at = widget->mapTo(window.get(), QPoint());
        return std::string(widget->metaObject()->className()) + " «" + name.toStdString() + "» "
            + widget->objectName().toStdString() + " at " + std::to_string(at.x()) + ","
            + std::to_string(at.y()) + " " + std::to_string(widget->width()) + "×"
            + std::to_string(widget->height());
    }

    Display* display = nullptr;
    std::optional<test::XvfbKeyboard> keys;
    test::RecordingWindowOpener windows;
    std::optional<test::SettingsServices> services;
    orvane::SettingsNavigation<SettingsSection> navigation{SettingsSection::general};
    std::unique_ptr<orvane::SettingsWindow> window;
    lexora::SettingsView* view = nullptr;
};

// The same window with the Latin and the other layout whose names are the widest that the
// installed xkeyboard-config has.
class SettingsWindowWithWidestLayoutsX11 : public SettingsWindowX11 {
protected:
    std::string keymap() const override
    {
        static const std::string widest
            = test::widestLayouts(orvane::SettingsStyle::font(orvane::SettingsStyle::kMenuFont));
        return widest;
    }
};

// The share of a control's surroundings that its focus mark must change: a pixel counts when a
// colour channel moves by this much.
constexpr int kMarkContrast = 48;
constexpr int kMarkPixels = 12;
// Room around a control where its focus ring may lie.
constexpr int kRingRoom = 4;

// How many pixels of `a` and `b` differ visibly.
int changedPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) >= kMarkContrast
                || std::abs(qGreen(p) - qGreen(q)) >= kMarkContrast
                || std::abs(qBlue(p) - qBlue(q)) >= kMarkContrast)
                ++changed;
        }
    return changed;
}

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
    enum class Way { show, returnInTheField };
    for (Way way : {Way::show, Way::returnInTheField}) {
        if (way == Way::returnInTheField) {
            ASSERT_NO_FATAL_FAILURE(activate());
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
            navigation.go(opened.section == SettingsSection::general ? SettingsSection::about
                                                                     : SettingsSection::general);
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
                ASSERT_TRUE(test::spinUntil([&] { return navigation.query().empty(); }))
                    << "Return did nothing";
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

// Every control of every tab of the switcher's page lies inside the window at its default and
// its smallest size, with the widest layout names there are, and Tab reaches each of them.
TEST_F(SettingsWindowWithWidestLayoutsX11, EveryControlOfTheSwitcherPageIsInViewAndReachedWithTab)
{
    using Tab = lexora::SwitcherSettingsView::Tab;
    ASSERT_EQ(services->sources->layouts().size(), 2u) << "the switcher takes both layouts: " << keymap();
    ASSERT_NO_FATAL_FAILURE(activate());
    go(SettingsSection::switcher);
    auto* switcherPage = dynamic_cast<lexora::SwitcherSettingsView*>(page());
    ASSERT_TRUE(switcherPage);
    for (QSize size :
        {QSize(900, 620), QSize(lexora::SettingsView::kMinimumWidth, lexora::SettingsView::kMinimumHeight)}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        for (Tab tab : {Tab::main, Tab::auto_, Tab::apps, Tab::words}) {
            switcherPage->setTab(tab);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            test::catchUpWithXServer();
            SCOPED_TRACE(std::to_string(size.width()) + "×" + std::to_string(size.height()) + " tab "
                + std::to_string(int(tab)) + ", " + keymap());
            const int viewWidth = settingsPage()->viewport()->width();
            const int viewHeight = settingsPage()->viewport()->height();
            const std::vector<QWidget*> controls = tabStopsIn(settingsPage()->widget());
            ASSERT_FALSE(controls.empty());
            for (QWidget* control : controls) {
                const QRect place = inViewport(control);
                EXPECT_TRUE(place.left() >= 0 && place.right() < viewWidth)
                    << "beside the view " << viewWidth << " wide: " << describe(control);
            }
            std::set<QWidget*> reached;
            ASSERT_TRUE(walkTabStops([&](QWidget* stop) {
                reached.insert(stop);
                if (!settingsPage()->widget()->isAncestorOf(stop))
                    return;
                const QRect place = inViewport(stop);
                EXPECT_TRUE(place.left() >= 0 && place.right() < viewWidth && place.top() >= 0
                    && (place.bottom() < viewHeight || place.height() > viewHeight))
                    << "focused out of view: " << describe(stop);
            })) << "Tab stopped moving";
            // Tab enters a group of exclusive buttons at its checked one; the arrows go on from there.
            auto isReached = [&](QWidget* control) {
                auto* button = qobject_cast<QAbstractButton*>(control);
                if (button && button->group() && button->group()->exclusive())
                    return std::ranges::any_of(button->group()->buttons(),
                        [&](QAbstractButton* other) { return reached.contains(other); });
                return reached.contains(control);
            };
            for (QWidget* control : controls)
                EXPECT_TRUE(isReached(control)) << "Tab never reaches " << describe(control);
        }
    }
}

// Every Tab stop of every page shows that it has the focus: what the screen shows around it
// changes visibly when it loses the focus.
TEST_F(SettingsWindowX11, EveryTabStopShowsItsFocus)
{
    ASSERT_NO_FATAL_FAILURE(activate());
    const WId windowId = window->winId();
    QScreen* screen = window->screen();
    auto grabAround = [&](QWidget* control) {
        window->repaint();
        const QRect around = QRect(control->mapTo(window.get(), QPoint()), control->size())
                                 .adjusted(-kRingRoom, -kRingRoom, kRingRoom, kRingRoom)
                                 .intersected(window->rect());
        return screen->grabWindow(windowId, around.x(), around.y(), around.width(), around.height())
            .toImage();
    };
    std::set<std::string> unmarked;
    auto checkPage = [&](const std::string& where) {
        const bool walked = walkTabStops([&](QWidget* stop) {
            const QImage focused = grabAround(stop);
            stop->clearFocus();
            const QImage unfocused = grabAround(stop);
            const int changed = changedPixels(focused, unfocused);
            if (changed < kMarkPixels)
                unmarked.insert(
                    where + ": " + describe(stop) + ", " + std::to_string(changed) + " pixels change");
            stop->setFocus(Qt::TabFocusReason);
            test::spinUntil([&] { return QApplication::focusWidget() == stop; });
        });
        EXPECT_TRUE(walked) << where << ": Tab stopped moving";
    };
    forEachPage(checkPage);
    for (const std::string& stop : unmarked)
        ADD_FAILURE() << "no visible focus: " << stop;
}

// On a screen smaller than the window's least size (1366×768 at twice the scale leaves about
// 683×340 for it once framed), the window gives way, and its content with it: every control of
// every page is reached with Tab and wholly in view when it has the keyboard, scrolling sideways
// where the page needs, and the sidebar scrolls to every section, with the wheel too, under both
// of its warnings.
TEST_F(SettingsWindowX11, OnAScreenSmallerThanTheWindowEveryControlIsReachedAndSeen)
{
    services->app->storage->error().set(
        "Не удалось прочитать сниппеты: тип значения не подходит для базы данных");
    services->access.states[platform::Privacy::inputMonitoring] = platform::PrivacyState::denied;
    services->app->permissions.refresh();
    ASSERT_NO_FATAL_FAILURE(activate());
    const QSize small(683, 340);
    // What fitting the window to that screen does.
    window->setMinimumSize(small);
    ASSERT_NO_FATAL_FAILURE(resizeTo(small));
    EXPECT_EQ(view->size(), window->size()) << "the content is laid out past the window's edges";

    QListWidget* list = view->shell().sidebar()->list();
    const QRect listInWindow(list->mapTo(window.get(), QPoint()), list->size());
    EXPECT_TRUE(window->rect().contains(listInWindow))
        << "the sections' list reaches below the window: " << listInWindow.bottom();
    list->verticalScrollBar()->setValue(0);
    test::XvfbPointer pointer(display);
    ASSERT_TRUE(pointer.isAvailable());
    const QPoint middle = list->viewport()->mapToGlobal(list->viewport()->rect().center());
    pointer.wheelDown(middle.x(), middle.y());
    EXPECT_TRUE(test::spinUntil([&] { return list->verticalScrollBar()->value() > 0; }, 30))
        << "the wheel does not scroll the sections";
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (!(item->flags() & Qt::ItemIsEnabled))
            continue;
        list->scrollToItem(item);
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(item)))
            << item->text().toStdString() << " cannot be brought into the sidebar's view";
    }

    std::set<std::string> unseen;
    auto checkPage = [&](const std::string& where) {
        const bool walked = walkTabStops([&](QWidget* stop) {
            const QRect shown = stop->visibleRegion().boundingRect();
            const bool fits = stop->width() <= window->width() - list->width();
            if (fits && shown != stop->rect())
                unseen.insert(where + ": " + describe(stop) + ", shown "
                    + std::to_string(shown.width()) + "×" + std::to_string(shown.height()));
        });
        EXPECT_TRUE(walked) << where << ": Tab stopped moving";
    };
    forEachPage(checkPage);
    for (const std::string& stop : unseen)
        ADD_FAILURE() << "not wholly in view with the keyboard on it: " << stop;
}
