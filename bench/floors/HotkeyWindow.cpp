// The floor of the hotkey benchmarks: a plain Qt window, shown and given the keyboard when a key
// it grabbed with XGrabKey is pressed, and hidden when another window takes the keyboard.
// The key's X keycode comes in HOTKEY_WINDOW_KEYCODE; prints "ready" once the grab is in place.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

class Window final : public QWidget {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowDeactivate)
            hide();
        return QWidget::event(event);
    }
};

class KeyFilter final : public QAbstractNativeEventFilter {
public:
    KeyFilter(xcb_keycode_t key, QWidget& window)
        : key_(key)
        , window_(window)
    {
    }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS
            && static_cast<xcb_key_press_event_t*>(message)->detail == key_) {
            window_.show();
            window_.raise();
            window_.activateWindow();
            return true;
        }
        return false;
    }

private:
    xcb_keycode_t key_;
    QWidget& window_;
};

} // namespace

int main(int argc, char** argv)
{
    const char* keycode = std::getenv("HOTKEY_WINDOW_KEYCODE");
    if (!keycode)
        return 2;
    QApplication app(argc, argv);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 1;
    Window window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(640, 420);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit);

    xcb_connection_t* connection = x11->connection();
    auto key = static_cast<xcb_keycode_t>(std::atoi(keycode));
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto cookie = xcb_grab_key_checked(
        connection, 1, root, XCB_MOD_MASK_ANY, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        std::free(error);
        return 1;
    }
    KeyFilter filter(key, window);
    app.installNativeEventFilter(&filter);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
