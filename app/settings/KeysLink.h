#pragma once

class QColor;
class QLabel;
class QPalette;

namespace platform {
class Workspace;
}

namespace lexora {

// The «Получить ключ» link of the AI page and the first-run window: opens the service's keys page
// through the workspace, drawn in a colour that reads on the window's background.
QLabel* keysLink(platform::Workspace& workspace);

// The palette's link colour, or a lighter or darker blue where that one is hard to read on the
// window's background (a dark theme that keeps the light one's link colour).
QColor readableLinkColor(const QPalette& palette);
// The contrast ratio of two colours as the web's accessibility guidelines define it (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

} // namespace lexora
