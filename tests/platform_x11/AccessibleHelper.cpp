// A small Qt application for the accessibility tests: a line edit, a text edit and a password
// field. It prints "ready <window id>" once shown and takes commands on its standard input:
// "focus <line|edit|password> [start end]" gives a field the focus (and selects start..end),
// answered with "focused"; "copy <text>" puts text on the clipboard, "copy-secret <text>" text
// marked as a password manager marks it, "copy-rich" text, HTML, a type of its own and an image,
// each at the server's time of the command, as a copy by a key is made, and answered with
// "copied"; "dump" prints the clipboard's formats and its HTML; "reset" puts the line edit's first
// text back, answered with "reset"; "paste-late <ms>" pastes into the emptied
// line edit that much later, as a busy program handles its Ctrl+V, and prints "pasted <text>";
// "paste-keys <ms>" makes the line edit stall that long on its paste key before it pastes, as a
// stalled program, and "paste-keys never" makes the key no paste at all, as in Emacs ("paste-keys
// 0" undoes either), answered with "set"; "keys" prints when (in ms of the monotonic clock) the line
// edit got its last paste key and its last key, "paste <time> last <time>" ("reset" forgets them).
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
// Xlib's macros would hide Qt's event types of those names.
#undef KeyPress
#undef KeyRelease

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A real Ctrl+V or Ctrl+C brings the program's X clock up to the server's: its request for the
// clipboard is newer than the paste's ownership, and its copy newer than the last owner's. A
// command read from stdin does not, and a copy at a stale time is ignored by the server, or, at
// the last owner's own time, by that owner's Qt. A property changed on the window and seen come
// back does the same as the key: Qt takes the time of every property event.
class ClockCatchUp final : public QAbstractNativeEventFilter {
public:
    explicit ClockCatchUp(QWidget& window)
        : display_(qApp->nativeInterface<QNativeInterface::QX11Application>()->display())
        , window_(window.winId())
        , property_(XInternAtom(display_, "LEXORA_TEST_CLOCK", False))
    {
        qApp->installNativeEventFilter(this);
    }
    ~ClockCatchUp() override { qApp->removeNativeEventFilter(this); }

    void then(std::function<void()> next)
    {
        next_.push_back(std::move(next));
        XChangeProperty(display_, window_, property_, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XFlush(display_);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_property_notify_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY
            && event->window == window_ && event->atom == property_ && !next_.empty()) {
            // Qt handles the event after this filter; the call comes on a later turn.
            QTimer::singleShot(0, std::move(next_.front()));
            next_.pop_front();
        }
        return false;
    }

private:
    Display* display_;
    Window window_;
    Atom property_;
    // One change per call, seen back in the order they were made.
    std::deque<std::function<void()>> next_;
};

// How the line edit takes its paste key: at once, after a stall, or not as a paste at all; and
// when its last paste key and its last key came. Keys sent to a window carry no time of the
// server's: the program's own clock tells.
class PasteKeys final : public QObject {
public:
    std::optional<std::chrono::milliseconds> stall = std::chrono::milliseconds(0);
    long long pasteTime = 0;
    long long lastTime = 0;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (replaying_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        // Busy elsewhere: nothing, not even the keys typed after the paste key, is handled
        // until the stall ends; then they are, in the order they came.
        if (!busy_.empty()) {
            busy_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        lastTime = now();
        if (!key->matches(QKeySequence::Paste))
            return false;
        pasteTime = lastTime;
        if (!stall)
            return true;
        if (stall->count() == 0)
            return false;
        busy_.emplace_back(static_cast<QKeyEvent*>(key->clone()));
        QTimer::singleShot(*stall, this, [this, receiver] { handleHeld(receiver); });
        return true;
    }

private:
    static long long now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void handleHeld(QObject* receiver)
    {
        std::vector<std::unique_ptr<QKeyEvent>> held = std::move(busy_);
        busy_.clear();
        replaying_ = true;
        for (const auto& key : held) {
            if (key->type() == QEvent::KeyPress && key.get() != held.front().get())
                lastTime = now();
            QCoreApplication::sendEvent(receiver, key.get());
        }
        replaying_ = false;
    }

    std::vector<std::unique_ptr<QKeyEvent>> busy_;
    bool replaying_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit(QStringLiteral("hello world"));
    auto* edit = new QTextEdit();
    edit->setPlainText(QStringLiteral("first line\nsecond line"));
    auto* password = new QLineEdit(QStringLiteral("secret"));
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(line);
    layout->addWidget(edit);
    layout->addWidget(password);
    window.setWindowTitle(QStringLiteral("accessible helper"));
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ClockCatchUp clock(window);
    PasteKeys pasteKeys;
    line->installEventFilter(&pasteKeys);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            app.quit();
            return;
        }
        auto copy = [&clock](QMimeData* mime) {
            clock.then([mime] {
                QGuiApplication::clipboard()->setMimeData(mime);
                std::printf("copied\n");
                std::fflush(stdout);
            });
        };
        if (command.starts_with("copy ")) {
            auto* mime = new QMimeData;
            mime->setText(QString::fromStdString(command.substr(5)));
            copy(mime);
            return;
        }
        if (command.starts_with("copy-secret ")) {
            auto* mime = new QMimeData;
            mime->setText(QString::fromStdString(command.substr(12)));
            mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret"));
            copy(mime);
            return;
        }
        if (command == "copy-rich") {
            auto* mime = new QMimeData;
            mime->setText(QStringLiteral("rich"));
            mime->setHtml(QStringLiteral("<b>rich</b>"));
            mime->setData(QStringLiteral("application/x-lexora-test"), QByteArray("custom\0bytes", 12));
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            mime->setImageData(image);
            copy(mime);
            return;
        }
        if (command.starts_with("paste-late ")) {
            int delay = std::stoi(command.substr(11));
            clock.then([line, delay] {
                QTimer::singleShot(delay, [line] {
                    line->clear();
                    line->paste();
                    std::printf("pasted %s\n", line->text().toStdString().c_str());
                    std::fflush(stdout);
                });
            });
            return;
        }
        if (command.starts_with("paste-keys ")) {
            std::string stall = command.substr(11);
            pasteKeys.stall = stall == "never" ? std::nullopt : std::optional(std::chrono::milliseconds(std::stoi(stall)));
            std::printf("set\n");
            std::fflush(stdout);
            return;
        }
        if (command == "keys") {
            std::printf("paste %lld last %lld\n", pasteKeys.pasteTime, pasteKeys.lastTime);
            std::fflush(stdout);
            return;
        }
        if (command == "reset") {
            pasteKeys.pasteTime = pasteKeys.lastTime = 0;
            line->setText(QStringLiteral("hello world"));
            std::printf("reset\n");
            std::fflush(stdout);
            return;
        }
        if (command == "dump") {
            const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
            QStringList formats = mime ? mime->formats() : QStringList();
            formats.sort();
            std::printf("%s|%s|%s\n", formats.join(u',').toStdString().c_str(),
                mime ? mime->text().toStdString().c_str() : "",
                mime ? mime->html().toStdString().c_str() : "");
            std::fflush(stdout);
            return;
        }
        std::istringstream words(command);
        std::string verb, target;
        int start = -1, end = -1;
        words >> verb >> target >> start >> end;
        window.activateWindow();
        if (target == "line") {
            line->setFocus();
            if (start >= 0)
                line->setSelection(start, end - start);
        } else if (target == "edit") {
            edit->setFocus();
        } else if (target == "password") {
            password->setFocus();
            password->selectAll();
        }
        std::printf("focused\n");
        std::fflush(stdout);
    });
    std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    return app.exec();
}
