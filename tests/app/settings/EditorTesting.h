#pragma once

#include "app/settings/EditorQuestions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace test {

// Types `text` into `widget` a character at a time; unlike QTest::keyClicks it takes any
// character, Cyrillic included.
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Answers a question of the content pages with the button of this text.
inline void click(QMessageBox* box, const char* text)
{
    ASSERT_TRUE(box) << text;
    QAbstractButton* button = lexora::EditorQuestions::button(box, QString::fromUtf8(text));
    ASSERT_TRUE(button) << text;
    button->click();
    QApplication::processEvents();
}

} // namespace test
