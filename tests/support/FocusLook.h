#pragma once

#include "kit/settings_ui/SettingsStyle.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

namespace test {

// How a control's focus shows: the pixels of its place, and a few around it where rings are drawn,
// whose colour differs between the unfocused and the focused look by the contrast the web's
// accessibility guidelines ask of a focus indicator (3:1). The control's window must be active.
struct FocusLook {
    int changedPixels = 0;
    // The least a visible indicator changes: a ring half-way round the control.
    int neededPixels = 0;

    bool isVisible() const { return changedPixels >= neededPixels; }
};

inline FocusLook focusLook(QWidget* control, double minContrast = 3.0)
{
    constexpr int kRingRoom = 3;
    QWidget* window = control->window();
    const QRect area = QRect(control->mapTo(window, QPoint()), control->size())
                           .adjusted(-kRingRoom, -kRingRoom, kRingRoom, kRingRoom)
                           .intersected(window->rect());
    if (control->hasFocus())
        control->clearFocus();
    QApplication::processEvents();
    const QImage unfocused = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage focused = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    FocusLook look;
    look.neededPixels = control->width() + control->height();
    if (unfocused.size() != focused.size())
        return look;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (orvane::SettingsStyle::contrastRatio(unfocused.pixelColor(x, y), focused.pixelColor(x, y)) >= minContrast)
                ++look.changedPixels;
    return look;
}

} // namespace test
