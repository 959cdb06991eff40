#include "tests/platform_x11/AtspiTree.h"

#include <atspi/atspi.h>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <string>

namespace {

// The last popup menu of `pid` shown, as a screen reader hears of it: a menu Qt opens is no child
// of the application's tree.
class MenuListener {
public:
    explicit MenuListener(pid_t pid)
        : pid_(pid)
    {
        atspi_init();
        listener_ = atspi_event_listener_new(&MenuListener::onShowing, this, nullptr);
        atspi_event_listener_register(listener_, kEvent, nullptr);
    }
    ~MenuListener()
    {
        atspi_event_listener_deregister(listener_, kEvent, nullptr);
        g_object_unref(listener_);
    }
    MenuListener(const MenuListener&) = delete;
    MenuListener& operator=(const MenuListener&) = delete;

    const test::AtspiObject& menu() const { return menu_; }

private:
    static constexpr const char* kEvent = "object:state-changed:showing";

    static void onShowing(AtspiEvent* event, void* data)
    {
        auto* self = static_cast<MenuListener*>(data);
        if (event->source && event->detail1 == 1) {
            test::AtspiObject source(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
            if (source.role() == "popup menu" && source.processId() == self->pid_)
                self->menu_ = std::move(source);
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    pid_t pid_;
    AtspiEventListener* listener_ = nullptr;
    test::AtspiObject menu_;
};

// A right-button click at (x, y) on the screen.
void rightClick(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    XFlush(display);
}

// The names of the menu's items, one a line.
std::string itemsOf(const test::AtspiObject& menu)
{
    std::string items;
    for (const test::AtspiObject& item : menu.children())
        items += item.name() + "\n";
    return items;
}

} // namespace

// Lexora speaks Russian whatever the locale: a user right-clicks a field of the launched program,
// and the items of the field's standard menu, which Qt makes, are Russian too; so are the texts of
// the settings window's own frame (its list of sections).
TEST(QtTextsX11, AFieldsStandardMenuIsRussianInTheLaunchedProgram)
{
    struct Case {
        const char* name;
        std::string language;
        std::string lang;
    };
    const Case cases[] = {
        {"LANGUAGE asks for Russian ahead of an English LANG", "ru", "en_US.UTF-8"},
        {"an English LANG alone", "", "en_US.UTF-8"},
        {"a German LANG with an English LANGUAGE", "en", "de_DE.UTF-8"},
    };
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    test::LoopbackServer service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt shows its widgets over AT-SPI only when asked, as a screen reader's session does.
        test::LexoraProcess program(desktop, service.url(), {},
            {{"LANGUAGE", c.language}, {"LANG", c.lang}, {"LC_ALL", ""}, {"LC_MESSAGES", ""},
                {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
        // Without a key the launch opens the settings on the AI page, at the key field.
        test::AtspiObject field = test::waitForAtspi(program.pid(), [](const test::AtspiObject& object) {
            return object.role() == "password text" && object.isShowing() && object.extents().width > 0;
        });
        ASSERT_TRUE(field) << "the key field is not shown\n" << program.output();
        test::AtspiObject sections = test::waitForAtspi(program.pid(), [](const test::AtspiObject& object) {
            return object.name() == "Разделы" || object.name() == "Sections";
        });
        EXPECT_EQ(sections ? sections.name() : "<none>", "Разделы");

        // A right click on the field opens its menu, once the window manager has placed the window.
        ASSERT_TRUE(
            test::spinUntil([&] { return test::activeWindowOf(desktop.display(), program.pid()) != 0; }));
        MenuListener listener(program.pid());
        test::AtspiObject::Extents place = field.extents();
        rightClick(desktop.display(), place.x + place.width / 2, place.y + place.height / 2);
        ASSERT_TRUE(test::spinUntil([&] { return bool(listener.menu()); })) << "no menu opened at the key field";

        std::string items = itemsOf(listener.menu());
        EXPECT_NE(items.find("Копировать"), std::string::npos) << items;
        EXPECT_NE(items.find("Вставить"), std::string::npos) << items;
        EXPECT_EQ(items.find("Copy"), std::string::npos) << items;
    }
}
