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

} // namespace lexora
