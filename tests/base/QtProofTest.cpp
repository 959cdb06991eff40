/*
 * Draws a styled label inside a window, grabs the window as an image and looks for a pixel that
 * differs from the corner one.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// The offscreen platform renders real widgets.
TEST(QtOffscreen, RendersWidgetIntoNonBlankImage)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("Lexora: проверка");
    label->setStyleSheet("color: black; background: white; font-size: 20px;");
    layout->addWidget(label);
    window.resize(240, 80);
    window.show();

    QImage image = window.grab().toImage();
    // Holds at a device pixel ratio of 1; at 2 the grab would be 480 by 160.
    ASSERT_EQ(image.size(), QSize(240, 80));

    QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; ++y)
        for (int x = 0; x < image.width() && !varied; ++x)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << "the grabbed image is one flat colour";
}
