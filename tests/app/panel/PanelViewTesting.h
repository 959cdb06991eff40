#pragma once

#include "app/panel/FooterButton.h"
#include "app/panel/KeyCap.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test {

// The panel's widgets declare no meta-objects, so `findChild<T>` cannot tell them apart: these
// look them up by their C++ type.
template <class T> std::vector<T*> childrenOf(const QWidget& root)
{
    std::vector<T*> out;
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(widget))
            out.push_back(typed);
    return out;
}

template <class T> T* childOf(const QWidget& root)
{
    auto all = childrenOf<T>(root);
    return all.empty() ? nullptr : all.front();
}

// Lays the widget out and shows it offscreen, so that geometry and visibility are real.
inline void showOffscreen(QWidget& widget)
{
    widget.show();
    QApplication::processEvents();
}

// Writes the widget as a PNG when LEXORA_SNAPSHOT_DIR names a folder; tests never compare pixels.
inline void snapshot(QWidget& widget, const std::string& name)
{
    if (const char* dir = std::getenv("LEXORA_SNAPSHOT_DIR")) {
        QApplication::processEvents();
        widget.grab().save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name) + ".png");
    }
}

inline bool visibleFrom(const QWidget* widget, const QWidget* root) { return widget->isVisibleTo(root); }

// The texts of the visible labels and footer commands under `root`, in reading order (rows top to
// bottom, left to right within a row).
inline std::vector<std::string> visibleTexts(const QWidget& root)
{
    QApplication::processEvents(); // widgets added to a shown layout appear one turn later
    struct Text {
        QPoint at;
        std::string text;
    };
    std::vector<Text> texts;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !visibleFrom(label, &root))
            continue;
        if (dynamic_cast<lexora::FooterButton*>(label->parentWidget()))
            continue;
        texts.push_back({label->mapTo(&root, label->rect().center()), label->text().toStdString()});
    }
    for (auto* button : childrenOf<lexora::FooterButton>(root))
        if (visibleFrom(button, &root))
            texts.push_back({button->mapTo(&root, button->rect().center()), button->title().toStdString()});
    // Centres within 6 pixels count as one row.
    std::ranges::sort(texts, [](const Text& a, const Text& b) {
        if (std::abs(a.at.y() - b.at.y()) > 6)
            return a.at.y() < b.at.y();
        return a.at.x() < b.at.x();
    });
    std::vector<std::string> out;
    for (const Text& text : texts)
        out.push_back(text.text);
    return out;
}

// The footer's commands with their key caps: "Вставить ↵", "Ещё Ctrl K".
inline std::vector<std::string> footerCommands(const QWidget& footer)
{
    QApplication::processEvents();
    std::vector<lexora::FooterButton*> buttons;
    for (auto* button : childrenOf<lexora::FooterButton>(footer))
        if (visibleFrom(button, &footer))
            buttons.push_back(button);
    std::ranges::sort(buttons,
        [&](auto* a, auto* b) { return a->mapTo(&footer, QPoint()).x() < b->mapTo(&footer, QPoint()).x(); });
    std::vector<std::string> out;
    for (auto* button : buttons) {
        std::string line = button->title().toStdString();
        for (const QString& key : button->keys())
            line += " " + key.toStdString();
        out.push_back(line);
    }
    return out;
}

// Every label that shows data reads it as plain text.
inline void expectPlainLabels(const QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << label->objectName().toStdString() << ": " << label->text().toStdString();
}

} // namespace test
