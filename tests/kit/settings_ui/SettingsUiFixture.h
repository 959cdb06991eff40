#pragma once

#include "kit/settings_ui/SettingsStyle.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace test {

// Types `text` into `widget` with one key event per character: QTest's key clicks abort on
// Cyrillic in Qt 6.4.
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}

inline QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::WindowText, QColor(0x1D, 0x1D, 0x1F));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x1D, 0x1D, 0x1F));
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x7A, 0xFF));
    return palette;
}

inline QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x32, 0x32, 0x34));
    palette.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF7));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::Text, QColor(0xF2, 0xF2, 0xF7));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    return palette;
}

// Saves a picture of `widget` when LEXORA_VIEW_PNG_DIR names a folder: for looking at views
// while building them, never compared.
inline void saveLook(QWidget* widget, const QString& name)
{
    const char* folder = std::getenv("LEXORA_VIEW_PNG_DIR");
    if (!folder || !*folder)
        return;
    widget->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
}

// The position of `child` in `ancestor`'s coordinates.
inline QRect geometryIn(const QWidget* child, const QWidget* ancestor)
{
    return QRect(child->mapTo(ancestor, QPoint(0, 0)), child->size());
}

} // namespace test
