// A small Qt application for the accessibility tests: a line edit, a text edit and a password
// field. It prints "ready <window id>" once shown and takes commands on its standard input:
// "focus <line|edit|password> [start end]" gives a field the focus (and selects start..end),
// answered with "focused"; "copy <text>" puts text on the clipboard, "copy-secret <text>" text
// marked as a password manager marks it, "copy-rich" text, HTML, a type of its own and an image,
// each answered with "copied"; "dump" prints the clipboard's formats and its HTML; "reset" puts the
// line edit's first text back, answered with "reset"; "paste-late <ms>" pastes into the emptied
// line edit that much later, as a busy program handles its Ctrl+V, and prints "pasted <text>".
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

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

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            app.quit();
            return;
        }
        if (command.starts_with("copy ")) {
            QGuiApplication::clipboard()->setText(QString::fromStdString(command.substr(5)));
            std::printf("copied\n");
            std::fflush(stdout);
            return;
        }
        if (command.starts_with("copy-secret ")) {
            auto* mime = new QMimeData;
            mime->setText(QString::fromStdString(command.substr(12)));
            mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret"));
            QGuiApplication::clipboard()->setMimeData(mime);
            std::printf("copied\n");
            std::fflush(stdout);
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
            QGuiApplication::clipboard()->setMimeData(mime);
            std::printf("copied\n");
            std::fflush(stdout);
            return;
        }
        if (command.starts_with("paste-late ")) {
            QTimer::singleShot(std::stoi(command.substr(11)), [line] {
                line->clear();
                line->paste();
                std::printf("pasted %s\n", line->text().toStdString().c_str());
                std::fflush(stdout);
            });
            return;
        }
        if (command == "reset") {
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
