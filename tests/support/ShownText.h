#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QWidget>

#include <regex>
#include <string>
#include <vector>

namespace test {

// Every text the widgets below `root` (and `root` itself) put on screen: labels, buttons, fields
// and their placeholders, tool tips, window titles and the titles of their actions.
inline std::vector<std::string> shownTexts(const QWidget& root)
{
    std::vector<std::string> texts;
    auto add = [&texts](const QString& text) {
        if (!text.isEmpty())
            texts.push_back(text.toStdString());
    };
    QList<const QWidget*> widgets{&root};
    for (const QWidget* child : root.findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        add(widget->windowTitle());
        add(widget->toolTip());
        add(widget->accessibleName());
        if (auto* label = qobject_cast<const QLabel*>(widget))
            add(label->text());
        if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(button->text());
        if (auto* field = qobject_cast<const QLineEdit*>(widget)) {
            add(field->text());
            add(field->placeholderText());
        }
        if (auto* editor = qobject_cast<const QPlainTextEdit*>(widget))
            add(editor->toPlainText());
        if (auto* browser = qobject_cast<const QTextBrowser*>(widget))
            add(browser->toPlainText());
        for (const QAction* action : widget->actions())
            add(action->text());
    }
    return texts;
}

// The names of the other desktop platform that `text` shows a Linux user; stored ids
// ("com.apple.keylayout.US", "apple-on-device") are not shown and do not count.
inline std::vector<std::string> otherPlatformNames(const std::string& text)
{
    static const std::regex storedIDs(R"(com\.apple\.[A-Za-z0-9._-]+|apple-on-device)");
    // UTF-8 bytes: a Cyrillic letter is two of them, so alternatives, never a bracket class.
    static const std::regex names(
        R"(\bMac\b|Mac ?OS|macOS|\bApple\b|Finder|(С|с)вяз(ка|ки|ке|ку|кой) ключей|(С|с)истемн(ые|ых|ым|ыми) настройк|⌘|⌥)"
        // The other platform's privacy panes and their switches, which Linux does not have.
        R"(|Универсальн(ый|ого|ому|ым) доступ|Мониторинг(а|ом|е)? ввода|Input Monitoring|разрешение уже включено)");
    const std::string shown = std::regex_replace(text, storedIDs, "");
    std::vector<std::string> found;
    for (auto match = std::sregex_iterator(shown.begin(), shown.end(), names);
         match != std::sregex_iterator(); ++match)
        found.push_back(match->str());
    return found;
}

} // namespace test
